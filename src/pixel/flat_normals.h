// The normals of a flat pixel and their shading, worked out once per render. A pixel whose two
// slopes are zero has one of four normals, told apart only by the signs of those zeros; every
// zero squares to +0, so all four take the same square root. The routine uses the one that has
// exactly the bits its own computation would give, and computes every other pixel in full.
// When every light is parallel the shading sums of a flat pixel are the render's, so at 8 bits
// each written channel is a function of the sampled one alone: a table of 256.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/pixel_traits.h"
#include "hostapi/pf_basic.h"
#include "light/fixed_normal.h"
#include "light/light_rig.h"
#include "pixel/surface_normal.h"

template <typename Pixel>
struct FlatShading {
  using Channel = typename PixelTraits<Pixel>::Channel;
  static constexpr bool kTabled = std::is_same_v<Channel, A_u_char>;
  struct Tables {
    std::array<Channel, 256> red;
    std::array<Channel, 256> green;
    std::array<Channel, 256> blue;
  };
  struct NoTables {};

  FixedNormal fixed;
  // Filled where kTabled and fixed.complete: the channel written for each sampled value.
  std::conditional_t<kTabled, Tables, NoTables> tables{};
};

template <typename Pixel>
class FlatNormals {
 public:
  FlatNormals() = default;
  // Takes the host's square root once and the rig's terms of each of the four normals.
  FlatNormals(const LightRig& rig, PF_FpLong (*sqrt)(PF_FpLong)) {
    using Traits = PixelTraits<Pixel>;
    const double k = NormalScale(0.0, 0.0, sqrt);
    for (const double gx : {0.0, -0.0}) {
      for (const double gy : {0.0, -0.0}) {
        FlatShading<Pixel>& shading = by_sign_[IndexOf(gx, gy)];
        shading.fixed = rig.ForNormal(ScaledNormal(gx, gy, k));
        if constexpr (FlatShading<Pixel>::kTabled) {
          if (shading.fixed.complete) {
            for (int v = 0; v < 256; ++v) {
              const double s = Traits::ToUnit(static_cast<typename Traits::Channel>(v));
              const ColorArgb lit = rig.Lit({0.0, s, s, s}, shading.fixed.sums);
              shading.tables.red[v] = Traits::FromUnit(lit.red);
              shading.tables.green[v] = Traits::FromUnit(lit.green);
              shading.tables.blue[v] = Traits::FromUnit(lit.blue);
            }
          }
        }
      }
    }
  }

  // The worked-out shading of slopes (gx, gy) when both are zeros of either sign, else null.
  // Told by the bits: a zero is its sign bit alone, which then picks one of the four.
  const FlatShading<Pixel>* Find(double gx, double gy) const {
    const auto x_bits = std::bit_cast<std::uint64_t>(gx);
    const auto y_bits = std::bit_cast<std::uint64_t>(gy);
    if (((x_bits | y_bits) << 1) != 0) {
      return nullptr;
    }
    return &by_sign_[(x_bits >> 63) * 2 + (y_bits >> 63)];
  }

 private:
  static std::size_t IndexOf(double gx, double gy) {
    return (std::signbit(gx) ? 2 : 0) + (std::signbit(gy) ? 1 : 0);
  }

  std::array<FlatShading<Pixel>, 4> by_sign_{};
};
