// A simulated host with the effect loaded in-process and its parameters declared, and a small
// layer whose pixels encode their coordinates, for rendering whole frames through MainEntry.
// Frames are at 30 frames per second, ten seconds in, so the whole longevity window lies behind
// the current time.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "entry/main_entry.h"
#include "hostapi/visit_pixel_format.h"
#include "simhost/instruments/instrumented_host.h"
#include "simhost/pixels/input_layer.h"
#include "simhost/run/render_call.h"
#include "support/effect_host.h"

namespace testing_support {

inline simhost::HostSettings FrameSettings(A_long width, A_long height) {
  simhost::HostSettings settings;
  settings.time_scale = 30;
  settings.time_step = 1;
  settings.local_time_step = 1;
  settings.current_time = 300;
  settings.layer_width = width;
  settings.layer_height = height;
  settings.quality = PF_Quality_LO;
  return settings;
}

// Pixel (x, y) of an 8-bit layer: every channel a different function of the coordinates, alpha
// varied too, so a sample from the wrong place or a wrong channel order shows.
inline simhost::World CodedLayer(A_long width, A_long height) {
  simhost::World world(width, height, PF_PixelFormat_ARGB32);
  world.ForEach<PF_Pixel8>([](A_long x, A_long y, PF_Pixel8& p) {
    p.alpha = static_cast<A_u_char>(255 - (x + 10 * y) % 56);
    p.red = static_cast<A_u_char>((x * 8 + 3) % 256);
    p.green = static_cast<A_u_char>((y * 10 + 5) % 256);
    p.blue = static_cast<A_u_char>((x * 3 + y * 5) % 256);
  });
  return world;
}

// "8bit", "16bit" or "float", for the names of tests and benchmarks.
inline std::string DepthName(PF_PixelFormat format) {
  return VisitPixelFormat(
      format,
      [](auto depth) -> std::string {
        return depth.kBounded ? std::to_string(depth.kBitsPerChannel) + "bit" : "float";
      },
      [] { return std::string("unknown"); });
}

constexpr PF_PixelFormat kAllDepths[] = {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64,
                                         PF_PixelFormat_ARGB128};

class FrameHost {
 public:
  explicit FrameHost(A_long width = 32, A_long height = 24)
      : FrameHost(FrameSettings(width, height), CodedLayer(width, height)) {}
  FrameHost(simhost::HostSettings settings, simhost::World layer)
      : host_(std::move(settings)), layer_(std::move(layer)) {}

  simhost::InstrumentedHost& host() { return host_; }
  const simhost::InputLayer& layer() const { return layer_; }
  void Set(const simhost::ParamRef& param, const simhost::ControlValue& value) {
    host_.params().SetValue(param, value);
  }

  simhost::RenderRequest Request(PF_PixelFormat format,
                                 simhost::RenderPath path = simhost::RenderPath::kClassic) const {
    simhost::RenderRequest request;
    request.layer = &layer_;
    request.pixel_format = format;
    request.path = path;
    return request;
  }
  simhost::RenderResult Render(const simhost::RenderRequest& request) {
    return simhost::RenderFrame(host_, request);
  }
  simhost::RenderResult Render(PF_PixelFormat format,
                               simhost::RenderPath path = simhost::RenderPath::kClassic) {
    return Render(Request(format, path));
  }

 private:
  testing_support::EffectHost host_;
  simhost::InputLayer layer_;
};

// The bytes of a world's pixels, row by row, padding left out.
inline std::string PixelBytes(const simhost::World& world, PF_LRect rect) {
  const std::size_t pixel_size = simhost::World::PixelSize(world.pixel_format());
  std::string bytes;
  const auto* data = reinterpret_cast<const char*>(world.def()->data);
  for (A_long y = rect.top; y < rect.bottom; ++y) {
    bytes.append(data + static_cast<std::size_t>(y) * world.rowbytes() + rect.left * pixel_size,
                 static_cast<std::size_t>(rect.right - rect.left) * pixel_size);
  }
  return bytes;
}
inline std::string PixelBytes(const simhost::World& world) {
  return PixelBytes(world, PF_LRect{0, 0, world.width(), world.height()});
}

// Channels of any depth on the 0..1 scale of the lighting model.
struct UnitPixel {
  double alpha, red, green, blue;
};
inline UnitPixel UnitAt(const simhost::World& world, A_long x, A_long y) {
  return VisitPixelFormat(
      world.pixel_format(),
      [&](auto depth) {
        const auto& p = world.At<typename decltype(depth)::Pixel>(x, y);
        return UnitPixel{p.alpha / depth.kChannelMax, p.red / depth.kChannelMax,
                         p.green / depth.kChannelMax, p.blue / depth.kChannelMax};
      },
      []() -> UnitPixel {
        throw std::logic_error("a world of a pixel format the host does not know");
      });
}

}  // namespace testing_support
