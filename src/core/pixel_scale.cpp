/*
 * Turns the downsampling and aspect ratios into factors between host pixels and layer units; every
 * ratio term must be nonzero for finite results.
 */
#include "core/pixel_scale.h"

namespace {

constexpr double kFixedOne = 65536.0;

}  // namespace

PixelScale::PixelScale(const PixelGrid& grid) {
  const PF_RationalScale& aspect = grid.pixel_aspect_ratio;
  const PF_RationalScale& down_x = grid.downsample_x;
  const PF_RationalScale& down_y = grid.downsample_y;

  inverse_aspect = static_cast<double>(aspect.den) / static_cast<double>(aspect.num);

  // Downsampling 1/2 with aspect 2/1 gives 0.5 * 0.5 = 0.25, so one host pixel spans 4 units.
  scale_x = (static_cast<double>(down_x.num) * inverse_aspect) / static_cast<double>(down_x.den);
  inverse_scale_x = 1.0 / scale_x;
  fixed_scale_x = scale_x * kFixedOne;

  scale_y = static_cast<double>(down_y.num) / static_cast<double>(down_y.den);
  fixed_scale_y = scale_y * kFixedOne;
  inverse_scale_y = 1.0 / scale_y;
}
