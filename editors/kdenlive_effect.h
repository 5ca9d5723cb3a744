// Kdenlive's description of the effect: the XML it reads from its effects folder
// (share/kdenlive/effects), one <parameter> per control it shows, in the filter's order.
//
// Kdenlive multiplies a frei0r value by "factor" to show it and writes "default" in the
// filter's units; it has no offset for animated parameters, so every number goes in the
// effect's own unit (Native Units fixed on) with factor 1, and the light's position as
// its two axes in percent (factor 100). Kdenlive has no groups of parameters; the effect's
// category comes from Kdenlive's own categories file (editor_lists.sh).
#pragma once

#include <string>

#include "editors/editor_controls.h"

namespace plinket_editors {

std::string KdenliveEffect(const EditorEffect& effect);

}  // namespace plinket_editors
