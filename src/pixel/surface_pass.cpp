/*
 * Writes the height and normal of one field pixel into a float pixel, sampling and lighting
 * nothing.
 */
#include "pixel/surface_pass.h"

#include "pixel/surface_normal.h"

PF_Err SurfacePassPixel(void* refcon, A_long x, A_long y, PF_PixelFloat* /*in*/,
                        PF_PixelFloat* out) {
  const SurfacePassJob& job = *static_cast<const SurfacePassJob*>(refcon);
  // A field without rows is not read; its zero slopes give the normal (0, 0, 0.025 / 0.02501),
  // about 0.9996 in z.
  const SurfacePoint surface =
      job.height_field.height() == 0
          ? SurfacePoint{0.0f, 0.0, 0.0}
          : SurfaceAt(job.height_field, x, y, job.slope_scale_x, job.slope_scale_y);
  const Vector3 normal =
      ScaledNormal(surface.gx, surface.gy, NormalScale(surface.gx, surface.gy, job.sqrt));
  out->alpha = surface.height;
  out->red = static_cast<PF_FpShort>(normal.x);
  out->green = static_cast<PF_FpShort>(normal.y);
  out->blue = static_cast<PF_FpShort>(normal.z);
  return PF_Err_NONE;
}
