// Pitivi's layout of the effect's panel: a GtkBuilder file it reads from
// share/pitivi/ui/customwidgets/ for the GStreamer element frei0r-filter-plinket, each widget
// named after the element's property it edits ("frei0r-filter-plinket::drip-rate").
//
// GStreamer confines the filter's numbers to 0..1, and Pitivi puts a property's value on its
// widget as it is, so the panel keeps frei0r's mapping and marks each slider in the effect's
// own unit instead: its two ends and the default. The effect's groups are frames; the colour
// and the position are their three and two parts.
#pragma once

#include <string>

#include "editors/editor_controls.h"

namespace plinket_editors {

std::string PitiviLayout(const EditorEffect& effect);

}  // namespace plinket_editors
