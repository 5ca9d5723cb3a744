// The per-pixel routines the host's iterator calls, one per depth, in the iterator's callback
// form: refcon is the render's PixelJob, (x, y) the output pixel's column and row, which also
// address the height field; the input pixel is never read. Each reads the slope from the pixel's
// left and upper neighbours (none at x = 0 or y = 0: flat there), displaces the sampling position
// along the normal, folds it into the layer, samples the input through the host and lights the
// sample with the rig, whose lights are placed in the output world's frame. Alpha stays as
// sampled. The result is the sampler's; the pixel is written whatever it was.
#pragma once

#include "hostapi/pf_entry.h"

PF_Err RenderPixel8(void* refcon, A_long x, A_long y, PF_Pixel8* in, PF_Pixel8* out);
PF_Err RenderPixel16(void* refcon, A_long x, A_long y, PF_Pixel16* in, PF_Pixel16* out);
PF_Err RenderPixelFloat(void* refcon, A_long x, A_long y, PF_PixelFloat* in, PF_PixelFloat* out);
