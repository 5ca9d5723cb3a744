// Flowblade's description of the effect: one <filter> entry for its list of filters
// (share/flowblade/Flowblade/res/filters/filters.xml), which has no per-user counterpart. The
// package's scripts put the entry into that list and take it out again.
//
// Flowblade maps a slider's range_in onto range_out linearly, so every number goes in the
// effect's own unit (Native Units on, range_out equal to range_in) and the light's position in
// percent onto 0..1. Flowblade has no groups of controls; its group is the list's category.
#pragma once

#include <string>

#include "editors/editor_controls.h"

namespace plinket_editors {

// The entry, in whole lines indented as the list's own, from its opening <filter> line to its
// closing </filter> line.
std::string FlowbladeFilter(const EditorEffect& effect);

}  // namespace plinket_editors
