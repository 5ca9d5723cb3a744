// The surface at a pixel: its height and its two slopes (rises per layer pixel toward the left
// and upper neighbours), and the normal from the slopes: (gx, gy, kNormalZ) scaled just short of
// unit length through the host's square root. One formula for the per-pixel routine, for the
// flat normal a render works out once and for the surface a render hands out (surface_pass.h).
#pragma once

#include "core/height_field_view.h"
#include "core/light_description.h"
#include "hostapi/pf_basic.h"

// The z of the unnormalised normal: how steep a rise of one height unit per pixel looks.
inline constexpr double kNormalZ = 0.025;
// Keeps the normal just short of unit length, and finite.
inline constexpr double kNormalBias = 1e-5;

inline double NormalScale(double gx, double gy, PF_FpLong (*sqrt)(PF_FpLong)) {
  const double len = sqrt(gx * gx + gy * gy + kNormalZ * kNormalZ);
  return 1.0 / (len + kNormalBias);
}

inline Vector3 ScaledNormal(double gx, double gy, double k) {
  return {k * gx, k * gy, k * kNormalZ};
}

struct SurfacePoint {
  float height;
  double gx;
  double gy;
};

// Pixel (x, y) of the field. The first column has no left neighbour and the first row none
// above: the pixel stands in for it, so that slope is 0. The slope scales turn a rise per host
// pixel into one per layer pixel, negated (pixel/pixel_job.h).
inline SurfacePoint SurfaceAt(const HeightFieldView& field, A_long x, A_long y,
                              double slope_scale_x, double slope_scale_y) {
  const HeightRow row = field.Row(y);
  const float height = row.At(x);
  const double h = height;
  const double h_left = x == 0 ? h : static_cast<double>(row.At(x - 1));
  const double h_up = y == 0 ? h : static_cast<double>(field.Row(y - 1).At(x));
  return {height, (h_left - h) * slope_scale_x, (h_up - h) * slope_scale_y};
}
