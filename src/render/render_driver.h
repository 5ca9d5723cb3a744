// One frame from the input world to the output world, written once for the three pixel depths.
#pragma once

#include "hostapi/pf_entry.h"

struct CommandContext;

template <typename Pixel>
PF_Err RenderDriver(CommandContext& context);

extern template PF_Err RenderDriver<PF_Pixel8>(CommandContext&);
extern template PF_Err RenderDriver<PF_Pixel16>(CommandContext&);
extern template PF_Err RenderDriver<PF_PixelFloat>(CommandContext&);
