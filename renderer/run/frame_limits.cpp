/*
 * Estimates the least time a frame can take from two sides: the bytes it has to move and the host
 * calls it has to make. For the calls, a few frames are rendered again on one thread while a
 * census records how many calls they make and with what arguments. Once the census has stopped,
 * each kind of call is replayed on its own from those arguments and timed. The result pairs calls
 * per frame with nanoseconds per call, which are multiplied and summed only when the one-thread
 * time is asked for.
 */
#include "renderer/run/frame_limits.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "hostapi/visit_pixel_format.h"
#include "renderer/image_io/pixel_depth.h"
#include "simhost/instruments/call_census.h"
#include "simhost/pixels/world.h"

namespace plinket {

namespace {

using Clock = std::chrono::steady_clock;

// Calls timed of each kind at most, spread over those the frames made.
constexpr std::size_t kMostTimed = std::size_t{1} << 20;
// Odd, so that the sorted times have a true middle one.
constexpr int kPasses = 3;

// Runs the pass kPasses times and returns the middle time per call, so one pass slowed by other
// work on the machine does not count. The calls must not be 0, as the time is divided by them;
// both callers return early when they have nothing to replay.
template <typename Pass>
double MedianNanoseconds(std::size_t calls, const Pass& pass) {
  std::vector<double> times;
  for (int i = 0; i < kPasses; ++i) {
    const auto start = Clock::now();
    pass();
    times.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                    static_cast<double>(calls));
  }
  std::sort(times.begin(), times.end());
  return times[kPasses / 2];
}

// The calls' arguments to time: every one kept, or kMostTimed of them in runs spread evenly
// over those kept, each run in the order the frame made its calls, so that a call finds in the
// caches what it would have found there in the frame.
std::vector<std::size_t> Picks(std::size_t kept) {
  constexpr std::size_t kRuns = 16;
  std::vector<std::size_t> picks;
  if (kept <= kMostTimed) {
    for (std::size_t i = 0; i < kept; ++i) {
      picks.push_back(i);
    }
    return picks;
  }
  // Each run is 1048576 / 16 = 65536 calls long.
  const std::size_t run = kMostTimed / kRuns;
  for (std::size_t r = 0; r < kRuns; ++r) {
    // Spreads the starts so that run 0 begins at 0 and run 15 ends exactly at kept. With 2097152
    // calls kept the starts are about 135441 apart and the last is 2031616, which ends at 2097152.
    // As kept is above kMostTimed here, the starts are at least a run apart and no call is picked
    // twice.
    const std::size_t begin = r * (kept - run) / (kRuns - 1);
    for (std::size_t i = begin; i < begin + run; ++i) {
      picks.push_back(i);
    }
  }
  return picks;
}

// Replays the recorded arguments of one maths function through the host's callback table and
// returns nanoseconds per call, or 0 when no arguments were kept. Names other than pow, sqrt and
// sin are timed as cos.
double TimeMaths(const simhost::CallCensus::Maths& maths, const PF_ANSICallbacks& ansi,
                 const std::string& name) {
  const bool power = name == "pow";
  // The arguments of pow are stored flat in pairs, base then exponent, so 10 values make 5 calls;
  // the other functions take one value a call.
  const std::vector<std::size_t> picks = Picks(maths.arguments.size() / (power ? 2 : 1));
  if (picks.empty()) {
    return 0;
  }
  volatile double sink = 0;
  if (power) {
    // The pointer is volatile so that the compiler has to load it and make a real call each time,
    // and the sum goes to a volatile sink so that the results count as used and the loop is kept.
    PF_FpLong (*volatile function)(PF_FpLong, PF_FpLong) = ansi.pow;
    return MedianNanoseconds(picks.size(), [&] {
      double sum = 0;
      for (std::size_t i : picks) {
        sum += function(maths.arguments[2 * i], maths.arguments[2 * i + 1]);
      }
      sink = sum;
    });
  }
  PF_FpLong (*volatile function)(PF_FpLong) = name == "sqrt"  ? ansi.sqrt
                                              : name == "sin" ? ansi.sin
                                                              : ansi.cos;
  return MedianNanoseconds(picks.size(), [&] {
    double sum = 0;
    for (std::size_t i : picks) {
      sum += function(maths.arguments[i]);
    }
    sink = sum;
  });
}

// One sampler's calls through the host's suite entry, inside a call of the host, on the layer's
// world as the frames read it.
double TimeSamples(PreparedRun& run, const std::string& service,
                   const simhost::CallCensus::Samples& samples) {
  // A sample takes four values in a row: x, y, x radius, y radius. Pick i therefore starts at 4 *
  // i.
  const std::vector<std::size_t> picks = Picks(samples.arguments.size() / 4);
  if (picks.empty()) {
    return 0;
  }
  simhost::Host& host = run.session().host();
  const simhost::RenderRequest request = run.RequestFor(run.frames().First());
  // The whole layer at the request's downsampling, since the sampled world must have the size the
  // frames saw for the recorded positions to fall on the same pixels.
  const PF_LRect whole{0, 0,
                       simhost::DownsampledSize(request.layer->width(), *request.downsample_x),
                       simhost::DownsampledSize(request.layer->height(), *request.downsample_y)};
  const auto shared = request.layer->SharedWorldAt(
      *request.time, request.pixel_format, *request.downsample_x, *request.downsample_y, whole);
  PF_EffectWorld source = shared->Record(*request.pixel_aspect_ratio);
  double nanoseconds = 0;
  // The suite and effect_ref used below come from this call's in_data, so the timing has to happen
  // inside Run.
  std::unique_ptr<simhost::Call> call = host.NewCall(PF_Cmd_RENDER);
  host.Run(*call, [&](simhost::Call& c) -> PF_Err {
    VisitPixelFormat(
        request.pixel_format,
        [&](auto depth) {
          using Facts = decltype(depth);
          const void* table = nullptr;
          SPBasicSuite* basic = c.in_data.pica_basicP;
          if (basic->AcquireSuite(Facts::kSamplingSuiteName, kPFSamplingSuiteVersion1, &table) !=
              0) {
            // Without the suite the time stays 0, and the kind is still listed with its count.
            return;
          }
          const auto& suite = *static_cast<const typename Facts::SamplingSuite*>(table);
          // The choice goes by how the service's name starts: "area" and "nn" have their own
          // entries, and any other name is timed as the subpixel sampler.
          const typename Facts::SampleFunc entry =
              suite.*(service.starts_with("area") ? Facts::kAreaSample
                      : service.starts_with("nn") ? Facts::kNearestSample
                                                  : Facts::kSubpixelSample);
          PF_SampPB block{};
          block.src = &source;
          typename Facts::Pixel pixel{};
          volatile int sink = 0;
          nanoseconds = MedianNanoseconds(picks.size(), [&] {
            int sum = 0;
            for (std::size_t i : picks) {
              const PF_Fixed* at = &samples.arguments[4 * i];
              block.x_radius = at[2];
              block.y_radius = at[3];
              entry(c.in_data.effect_ref, at[0], at[1], &block, &pixel);
              sum += static_cast<int>(pixel.alpha);
            }
            sink = sum;
          });
          basic->ReleaseSuite(Facts::kSamplingSuiteName, kPFSamplingSuiteVersion1);
        },
        [] {});
    return PF_Err_NONE;
  });
  return nanoseconds;
}

// The first, middle and last frames; the middle one alone for frames so large that counting
// three (on one thread, every call observed) would take seconds.
std::vector<std::int64_t> FramesToCount(const FrameRange& frames, double pixels) {
  // Compared with the pixels of three frames: 3840x2160 gives 24883200 and counts three, 4096x2160
  // gives 26542080 and counts one.
  constexpr double kMostPixelsCounted = 25e6;
  if (3 * pixels > kMostPixelsCounted) {
    return {frames.At(frames.Count() / 2)};
  }
  std::vector<std::int64_t> picked{frames.At(0), frames.At(frames.Count() / 2),
                                   frames.At(frames.Count() - 1)};
  // Short runs name the same frame more than once: a single frame comes three times, and two
  // frames give the second one twice. Sorting first lets unique drop the repeats, so no frame
  // weighs double in the mean.
  std::sort(picked.begin(), picked.end());
  picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
  return picked;
}

// The host's threads for the pass, put back however it ends.
class OneThread {
 public:
  explicit OneThread(simhost::Host& host)
      : host_(host), threads_(host.settings().iterator_threads) {
    host.settings().iterator_threads = 1;
  }
  ~OneThread() { host_.settings().iterator_threads = threads_; }
  OneThread(const OneThread&) = delete;
  OneThread& operator=(const OneThread&) = delete;

 private:
  simhost::Host& host_;
  int threads_;
};

}  // namespace

// The pixel size is doubled for the input read and the output written, the float for the height
// field written and read. At 1920x1080 with 4-byte pixels that is 2073600 * (8 + 8) = 33177600
// bytes.
double FrameFloorBytes(const PreparedRun& run) {
  const double pixels = static_cast<double>(run.output_width()) * run.output_height();
  const double pixel_size =
      static_cast<double>(simhost::World::PixelSize(PixelFormatOf(run.depth())));
  return pixels * (2 * pixel_size + 2 * sizeof(float));
}

// Nanoseconds summed over the kinds, then divided by 1e6: 2000000 calls a frame at 5 ns each are
// 10 ms.
double CallFloor::OneThreadMilliseconds() const {
  double nanoseconds = 0;
  for (const CallKind& kind : kinds) {
    nanoseconds += kind.calls * kind.nanoseconds;
  }
  return nanoseconds / 1e6;
}

// The prepared run must be ready to render, as this renders its frames again through the same
// session. Rendering comes first and timing after, because the timing replays what the census
// kept.
CallFloor MeasureCallFloor(PreparedRun& run) {
  CallFloor floor;
  floor.frames_counted =
      FramesToCount(run.frames(), static_cast<double>(run.output_width()) * run.output_height());
  simhost::Host& host = run.session().host();
  simhost::CallCensus census;
  {
    // The calls are the same on any number of threads; on one, the census's lock is not fought
    // over.
    const OneThread one(host);
    census.Start(host);
    for (std::int64_t frame : floor.frames_counted) {
      run.session().Render(frame, run.RequestFor(frame));
    }
    // Stopped before any timing, so the replayed calls are not added to the counts and the
    // observer's cost is not in the times. The end of this block also restores the host's thread
    // count.
    census.Stop();
  }
  const double frames = static_cast<double>(floor.frames_counted.size());
  for (const char* name : {"sqrt", "sin", "cos", "pow"}) {
    const simhost::CallCensus::Maths& maths = census.MathsOf(name);
    // Functions the frames never called get no entry, which also keeps them out of the sum.
    if (maths.calls > 0) {
      floor.kinds.push_back(CallKind{name, static_cast<double>(maths.calls) / frames,
                                     TimeMaths(maths, host.utils()->ansi, name)});
    }
  }
  for (const auto& [service, samples] : census.samples()) {
    floor.kinds.push_back(CallKind{service, static_cast<double>(samples.calls) / frames,
                                   TimeSamples(run, service, samples)});
  }
  return floor;
}

}  // namespace plinket
