// Whole frames of the effect on the simulated host, at 1920 x 1080 and 3840 x 2160, at the
// effect's default parameters, in 8 bits, 16 bits and float, draft and high quality, with the
// host's pixel iterator on one thread and on all cores:
//
//   Frame/...       one frame through MainEntry (the time is the effect's, from the host's
//                   clock around the entry point; building the layer's input world is not in it);
//   PixelStage/...  the host's pixel iteration alone, over a surface replayed once beforehand;
//   Replay/...      the height field made, cleared and filled with the replayed drops, alone
//                   (one thread: the replay runs on the render's thread).
//
// The stages are the render driver's own (render/render_driver.h), called one by one.
//
// Times are per frame in milliseconds; per_pixel is that time divided by the output's pixel
// count (shown in seconds with a prefix, "ns" being nanoseconds).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/pixel_traits.h"
#include "host_calls/command_context.h"
#include "host_calls/scratch_world.h"
#include "hostapi/visit_pixel_format.h"
#include "pixel/pixel_job.h"
#include "render/frame_setup.h"
#include "render/height_field.h"
#include "render/render_driver.h"
#include "ripple/drop_replay.h"
#include "simhost/pixels/input_layer.h"
#include "simhost/run/host.h"
#include "simhost/run/render_call.h"
#include "support/frame_host.h"
#include "support/render_call.h"
#include "time_pixel_iteration.h"

namespace {

struct Size {
  const char* name;
  A_long width;
  A_long height;
};

struct Config {
  Size size;
  PF_PixelFormat format;
  PF_Quality quality;
  int threads;
};

std::string Name(const char* stage, const Config& c) {
  return std::string(stage) + "/" + c.size.name + "/" + testing_support::DepthName(c.format) + "/" +
         (c.quality == PF_Quality_HI ? "high" : "draft") + "/threads:" + std::to_string(c.threads);
}

// A colourful layer with detail at every scale, so samples differ from their neighbours.
simhost::World TestCard(A_long width, A_long height) {
  simhost::World world(width, height, PF_PixelFormat_ARGB32);
  world.ForEach<PF_Pixel8>([](A_long x, A_long y, PF_Pixel8& p) {
    p.alpha = 255;
    p.red = static_cast<A_u_char>((x * 7) ^ (y * 3));
    p.green = static_cast<A_u_char>(((x / 16 + y / 16) % 2) * 180 + (x + y) % 64);
    p.blue = static_cast<A_u_char>((x * y) >> 6);
  });
  return world;
}

// The effect's defaults on the test card, 30 frames per second, ten seconds in (a full second of
// past frames to replay), with no instrument attached, as a render nobody watches.
std::unique_ptr<testing_support::FrameHost> MakeHost(const Config& c) {
  simhost::HostSettings settings = testing_support::FrameSettings(c.size.width, c.size.height);
  settings.pixel_format = c.format;
  settings.quality = c.quality;
  settings.iterator_threads = c.threads;
  auto card = std::make_unique<testing_support::FrameHost>(std::move(settings),
                                                           TestCard(c.size.width, c.size.height));
  card->host().Detach();
  return card;
}

void SetPixelCounter(benchmark::State& state, const Config& c) {
  state.counters["per_pixel"] = benchmark::Counter(
      static_cast<double>(c.size.width) * c.size.height,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void FrameBench(benchmark::State& state, Config c) {
  auto card = MakeHost(c);
  for (auto _ : state) {
    const simhost::RenderResult result = card->Render(c.format);
    if (result.err != PF_Err_NONE) {
      state.SkipWithError("the render failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(result.effect_time).count());
  }
  SetPixelCounter(state, c);
}

// The height field made and the past frames' drops replayed into it, as the render driver does.
PF_Err ReplaySurface(CommandContext& context, const FrameSetup& frame, ScratchWorld& field,
                     ReplayScratch& lists) {
  const PF_Err err = CreateHeightField(context, field);
  return err != PF_Err_NONE ? err : ReplayFrameDrops(context, frame, field, lists);
}

// Runs body inside a classic render call over the test card, with the frame's setup as the
// render driver reads it.
template <typename Body>
void InRenderCall(simhost::Host& host, const Config& c, Body&& body) {
  testing_support::InRenderCall(
      host,
      [&](CommandContext& context) {
        const FrameSetup frame = ReadFrameSetup(context);
        return body(context, frame);
      },
      simhost::MakeLayerWorld(TestCard(c.size.width, c.size.height), c.format, {1, 1}, {1, 1},
                              PF_LRect{0, 0, c.size.width, c.size.height}));
}

template <typename Pixel>
PF_Err IterateOnly(benchmark::State& state, CommandContext& context, const FrameSetup& frame) {
  ReplayScratch lists;
  ScratchWorld field(&context);
  PF_Err err = ReplaySurface(context, frame, field, lists);
  if (err != PF_Err_NONE) {
    state.SkipWithError("the replay failed");
    return err;
  }
  const auto& samplers = FrameSamplers<Pixel>(context);
  const std::unique_ptr<LightRig> rig = FrameLightRig<Pixel>(context, frame);
  std::vector<PF_Fixed> flat_places;
  const PixelJob<Pixel> job =
      FramePixelJob<Pixel>(context, frame, samplers, *rig, *field.World(), flat_places);
  return plinket_bench::TimePixelIteration(state, context, job, frame.quality);
}

void PixelStageBench(benchmark::State& state, Config c) {
  auto card = MakeHost(c);
  InRenderCall(card->host(), c, [&](CommandContext& context, const FrameSetup& frame) -> PF_Err {
    return VisitPixelFormat(
        c.format,
        [&](auto depth) {
          return IterateOnly<typename decltype(depth)::Pixel>(state, context, frame);
        },
        []() -> PF_Err { return PF_Err_BAD_CALLBACK_PARAM; });
  });
  SetPixelCounter(state, c);
}

void ReplayBench(benchmark::State& state, Config c) {
  auto card = MakeHost(c);
  InRenderCall(card->host(), c, [&](CommandContext& context, const FrameSetup& frame) -> PF_Err {
    for (auto _ : state) {
      ReplayScratch lists;
      ScratchWorld field(&context);
      const PF_Err err = ReplaySurface(context, frame, field, lists);
      if (err != PF_Err_NONE) {
        state.SkipWithError("the replay failed");
        return err;
      }
    }
    return PF_Err_NONE;
  });
  SetPixelCounter(state, c);
}

const int kRegistered = [] {
  const Size sizes[] = {{"1080p", 1920, 1080}, {"4K", 3840, 2160}};
  const int all_cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  for (const Size& size : sizes) {
    // The replay works on the float field alone: depth and quality do not change it.
    const Config replay{size, PF_PixelFormat_ARGB32, PF_Quality_LO, 1};
    benchmark::RegisterBenchmark(("Replay/" + std::string(size.name)).c_str(), ReplayBench, replay)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (PF_PixelFormat format :
         {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128}) {
      for (PF_Quality quality : {PF_Quality_LO, PF_Quality_HI}) {
        for (int threads : {1, all_cores}) {
          const Config c{size, format, quality, threads};
          benchmark::RegisterBenchmark(Name("Frame", c).c_str(), FrameBench, c)
              ->Unit(benchmark::kMillisecond)
              ->UseManualTime();
          benchmark::RegisterBenchmark(Name("PixelStage", c).c_str(), PixelStageBench, c)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
        }
      }
    }
  }
  return 0;
}();

}  // namespace
