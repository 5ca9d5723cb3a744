// The surface normal of a pixel from its two slopes (rises per layer pixel toward the left and
// upper neighbours): (gx, gy, kNormalZ) scaled just short of unit length through the host's
// square root. One formula for the per-pixel routine and for the flat normal a render works out
// once.
#pragma once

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
