// Lighting the rig with the light layers of the composition that holds the effect's layer, as
// the host's AEGP suites show them at the render's time. Composition x and y are used as
// shading-space x and y; composition z (away from the viewer) is turned toward the viewer.
#pragma once

#include "hostapi/aegp_suites.h"

struct CommandContext;
class LightRig;

// Walks the composition's layers in index order and adds every active light layer to the rig:
// ambient lights to its ambient sum, parallel, point and spot lights as stored lights. time is
// the render's time (in_data current_time over time_scale); a negative time is taken as 0.
// True when the composition offered at least one light (even one the rig dropped); false when
// it offered none or a host call failed, in which case what was added before stays in the rig.
// A suite the host cannot supply throws PF_Err_BAD_CALLBACK_PARAM from the context's cache.
bool GatherSceneLights(CommandContext& context, LightRig& rig, A_Time time);
