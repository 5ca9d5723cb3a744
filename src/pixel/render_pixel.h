// The per-pixel routine the host's iterator calls, in the iterator's callback form: refcon is the
// render's PixelJob of the depth, (x, y) the output pixel's column and row, which also address
// the height field; the input pixel is never read. It reads the slope from the pixel's left and
// upper neighbours (none at x = 0 or y = 0: flat there), displaces the sampling position along
// the normal, folds it into the layer, samples the input through the job's sampler and lights
// the sample with the rig, whose lights are placed in the output world's frame. Alpha stays as
// sampled. The result is the sampler's; the pixel is written whatever it was.
#pragma once

#include "core/pixel_traits.h"
#include "hostapi/pf_entry.h"
#include "pixel/pixel_job.h"

template <typename Pixel, SampleQuality kQuality>
PF_Err RenderPixel(void* refcon, A_long x, A_long y, Pixel* in, Pixel* out);

// The routine of the render's quality, chosen once per render rather than tested per pixel.
template <typename Pixel>
typename PixelTraits<Pixel>::IterateFunc PixelRoutine(SampleQuality quality) {
  return quality == SampleQuality::kHigh ? &RenderPixel<Pixel, SampleQuality::kHigh>
                                         : &RenderPixel<Pixel, SampleQuality::kDraft>;
}

extern template PF_Err RenderPixel<PF_Pixel8, SampleQuality::kDraft>(void*, A_long, A_long,
                                                                     PF_Pixel8*, PF_Pixel8*);
extern template PF_Err RenderPixel<PF_Pixel8, SampleQuality::kHigh>(void*, A_long, A_long,
                                                                    PF_Pixel8*, PF_Pixel8*);
extern template PF_Err RenderPixel<PF_Pixel16, SampleQuality::kDraft>(void*, A_long, A_long,
                                                                      PF_Pixel16*, PF_Pixel16*);
extern template PF_Err RenderPixel<PF_Pixel16, SampleQuality::kHigh>(void*, A_long, A_long,
                                                                     PF_Pixel16*, PF_Pixel16*);
extern template PF_Err RenderPixel<PF_PixelFloat, SampleQuality::kDraft>(void*, A_long, A_long,
                                                                         PF_PixelFloat*,
                                                                         PF_PixelFloat*);
extern template PF_Err RenderPixel<PF_PixelFloat, SampleQuality::kHigh>(void*, A_long, A_long,
                                                                        PF_PixelFloat*,
                                                                        PF_PixelFloat*);
