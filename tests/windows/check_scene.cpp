/*
 * Produces the input pixels and the host state that the renders start from. The pixels come from
 * one formula in doubles, converted to the channel type of the requested depth, so the depths show
 * the same picture. The other functions change the host passed in: time base and size first, then
 * controls and lights once the parameters exist, then the light switch as often as a case needs
 * it.
 */
#include "windows/check_scene.h"

#include <cmath>

#include "hostapi/visit_pixel_format.h"
#include "simhost/composition/composition.h"
#include "simhost/params/control_value.h"
#include "simhost/pixels/world.h"

namespace wincheck {
namespace {

// Channels 0..1, with a band of half-transparent pixels on the right; red and blue reach past 1
// in the lower right so that float renders see values the integer depths cannot hold.
struct Pattern {
  double alpha, red, green, blue;
};

// Dividing by size minus 1 makes the last column and row exactly 1. The corner (47, 35) gives
// alpha 0.5, red 1.25, green 1 and blue 1.25 + 2 * 0.05 = 1.35. Red passes 1 from column 38 on,
// and the x % 3 term adds a small step between neighbouring columns.
Pattern PatternAt(A_long x, A_long y) {
  const double fx = static_cast<double>(x) / (kLayerWidth - 1);
  const double fy = static_cast<double>(y) / (kLayerHeight - 1);
  return {x >= kLayerWidth - 8 ? 0.5 : 1.0, fx * 1.25, fy, (fx + fy) * 0.625 + (x % 3) * 0.05};
}

// Clamps before scaling, since a value above 1 could overflow the channel type. Halves round away
// from zero: 0.5 with a maximum of 255 is 127.5 and becomes 128.
template <typename Channel>
Channel ToInteger(double v, double max) {
  return static_cast<Channel>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * max));
}

}  // namespace

simhost::InputLayer MakeInputLayer(PF_PixelFormat pixel_format) {
  simhost::World world(kLayerWidth, kLayerHeight, pixel_format);
  VisitPixelFormat(
      pixel_format,
      [&](auto depth) {
        using Facts = decltype(depth);
        using Channel = typename Facts::Channel;
        // Bounded depths clamp to their maximum, while float keeps the excess, so a red of 1.25
        // stays 1.25 there.
        const auto channel = [](double v) {
          if constexpr (Facts::kBounded) {
            return ToInteger<Channel>(v, Facts::kChannelMax);
          } else {
            return static_cast<Channel>(v);
          }
        };
        for (A_long y = 0; y < kLayerHeight; ++y) {
          for (A_long x = 0; x < kLayerWidth; ++x) {
            const Pattern p = PatternAt(x, y);
            world.At<typename Facts::Pixel>(x, y) = {channel(p.alpha), channel(p.red),
                                                     channel(p.green), channel(p.blue)};
          }
        }
      },
      [] {});
  return simhost::InputLayer(std::move(world));
}

void SetUpHost(simhost::Host& host) {
  simhost::HostSettings& s = host.settings();
  s.time_scale = 30;
  s.time_step = 1;
  s.local_time_step = 1;
  s.current_time = kRenderTime;
  s.layer_width = kLayerWidth;
  s.layer_height = kLayerHeight;
  // With several iterator threads the order of pixel calls can vary between runs, so a record must
  // not depend on it.
  s.iterator_threads = 4;
}

void SetUpScene(simhost::Host& host) {
  simhost::ParamStore& params = host.params();
  params.SetValue("Drip Rate", 2.0);
  params.SetValue("Longevity (sec)", 1.0);
  params.SetValue("Rippling", 300.0);
  params.SetValue("Displacement", 12.0);
  params.SetValue("Ripple Height", 120.0);
  params.SetValue("Spreading", 40.0);
  params.SetValue("Light Intensity", 120.0);
  params.SetValue("Light Color", simhost::Rgba(1.0f, 0.9f, 0.75f));
  params.SetValue("Light Type", simhost::ChoiceName{"Point Light"});
  params.SetValue("Light Height", 40.0);
  params.SetValue("Light Position", simhost::LayerPoint{14.0, 9.0});
  params.SetValue("Ambient", 30.0);
  params.SetValue("Diffuse", 60.0);
  params.SetValue("Specular", 80.0);
  params.SetValue("Metal", 40.0);

  // Both lights are added once and stay in the composition for all cases; the "Using" control
  // decides whether the effect is told to use them.
  simhost::Composition& comp = host.composition();
  simhost::Layer spot = simhost::Layer::Light(AEGP_LightType_SPOT, "Key");
  spot.transform.position = simhost::Point3{36.0, 6.0, -50.0};
  spot.transform.point_of_interest = simhost::Point3{22.0, 20.0, 0.0};
  spot.streams.intensity = 110.0;
  spot.streams.color = simhost::LightColor{0.95, 0.9, 1.0};
  spot.streams.cone_angle = 70.0;
  spot.streams.cone_feather = 30.0;
  comp.Add(spot);
  simhost::Layer ambient = simhost::Layer::Light(AEGP_LightType_AMBIENT, "Fill");
  ambient.streams.intensity = 20.0;
  comp.Add(ambient);
}

// The choice stays in force until the next call, so it has to be made for each case, also for
// those with the effect's own light.
void UseCompositionLights(simhost::Host& host, bool use) {
  host.params().SetValue("Using", simhost::ChoiceName{use ? "AE Lights" : "Effect Light"});
}

}  // namespace wincheck
