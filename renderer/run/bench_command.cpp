#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "renderer/base/printable_text.h"
#include "renderer/base/run_failure.h"
#include "renderer/frames/frame_scheduler.h"
#include "renderer/image_io/pixel_depth.h"
#include "renderer/run/commands.h"
#include "renderer/run/copy_timing.h"
#include "renderer/run/frame_limits.h"
#include "renderer/run/interrupt_watch.h"
#include "renderer/run/prepared_run.h"
#include "simhost/pixels/world.h"

namespace plinket {

namespace {

// What the frames took: each frame's render, and the whole run's wall time.
struct Timings {
  ScheduleOutcome outcome;
  std::vector<float> milliseconds;
  double seconds = 0;
};

Timings TimeFrames(PreparedRun& run, std::int64_t count, InterruptWatch& interrupt) {
  Timings timings;
  std::mutex mutex;
  timings.milliseconds.reserve(static_cast<std::size_t>(count));
  const auto start = std::chrono::steady_clock::now();
  timings.outcome = RunFrames(
      count, WalkFrames(run.frames()), run.settings().frames_at_once,
      [&](std::int64_t frame) {
        const auto frame_start = std::chrono::steady_clock::now();
        run.session().Render(frame, run.RequestFor(frame));
        const double ms = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - frame_start)
                              .count();
        std::lock_guard lock(mutex);
        timings.milliseconds.push_back(static_cast<float>(ms));
      },
      [](std::int64_t) {},
      [&] {
        // Nothing is written, so nothing needs finishing before the program ends.
        if (interrupt.Ending() != 0) {
          interrupt.EndNow();
        }
        return interrupt.Requested();
      });
  timings.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return timings;
}

// The median, least and most time a frame took, the frames per second, and both the time per
// frame by throughput and the latency of one frame against the copy of a frame's bytes.
void PrintTimes(const PreparedRun& run, std::vector<float> milliseconds, double seconds) {
  const RunSettings& settings = run.settings();
  std::sort(milliseconds.begin(), milliseconds.end());
  const std::size_t n = milliseconds.size();
  const double median = n % 2 == 1 ? milliseconds[n / 2]
                                   : (double{milliseconds[n / 2 - 1]} + milliseconds[n / 2]) * 0.5;
  std::printf("%zu frames of %dx%d (%s, %s, %s quality), %d frame%s at once, %d thread%s each\n", n,
              run.output_width(), run.output_height(), DepthName(run.depth()).c_str(),
              settings.smart ? "smart" : "classic", settings.high_quality ? "high" : "draft",
              settings.frames_at_once, settings.frames_at_once == 1 ? "" : "s", settings.threads,
              settings.threads == 1 ? "" : "s");
  std::printf("ms per frame: median %.2f, min %.2f, max %.2f\n", median,
              double{milliseconds.front()}, double{milliseconds.back()});
  std::printf("frames per second: %.2f (%.3f s in all)\n", static_cast<double>(n) / seconds,
              seconds);
  // Measured after the frames, so the copy does not compete with them for the memory.
  const double throughput = seconds * 1000.0 / static_cast<double>(n);
  const std::size_t frame_bytes = static_cast<std::size_t>(run.output_width()) *
                                  static_cast<std::size_t>(run.output_height()) *
                                  simhost::World::PixelSize(PixelFormatOf(run.depth()));
  const double copy = CopyMilliseconds(frame_bytes);
  std::printf(
      "ms per frame by throughput (wall time / frames): %.2f; latency of one frame "
      "(median): %.2f\n",
      throughput, median);
  std::printf(
      "copy of one frame's %.1f MB on one thread: %.3f ms; throughput %.1f x, latency "
      "%.1f x that copy\n",
      static_cast<double>(frame_bytes) / 1e6, copy, throughput / copy, median / copy);
}

// The frame against the least it must spend on this machine: its bytes at the rate the threads
// copy through memory, and its host calls, each at the time it takes on its own, spread over
// the threads. Measured after the frames and apart from them.
void PrintFloors(PreparedRun& run, const std::vector<float>& sorted_milliseconds, double seconds) {
  const std::size_t n = sorted_milliseconds.size();
  const double median =
      n % 2 == 1 ? sorted_milliseconds[n / 2]
                 : (double{sorted_milliseconds[n / 2 - 1]} + sorted_milliseconds[n / 2]) * 0.5;
  const double throughput = seconds * 1000.0 / static_cast<double>(n);
  const int threads = run.settings().threads;
  const double rate = ParallelCopyBytesPerSecond(threads);
  const double bytes = FrameFloorBytes(run);
  const double byte_floor = bytes / rate * 1000.0;
  std::printf(
      "byte floor: %.1f MB a frame (input, height field twice, output) at %.1f GB/s, the copy "
      "rate of %d thread%s: %.3f ms; throughput %.2f x, latency %.2f x that floor\n",
      bytes / 1e6, rate / 1e9, threads, threads == 1 ? "" : "s", byte_floor,
      throughput / byte_floor, median / byte_floor);
  const CallFloor calls = MeasureCallFloor(run);
  std::string counted;
  for (std::int64_t frame : calls.frames_counted) {
    counted += (counted.empty() ? "" : ", ") + std::to_string(frame);
  }
  std::printf("host calls a frame (counted over frame%s %s):",
              calls.frames_counted.size() == 1 ? "" : "s", counted.c_str());
  for (const CallKind& kind : calls.kinds) {
    std::printf("%s %.0f %s at %.2f ns", &kind == &calls.kinds.front() ? "" : ",", kind.calls,
                kind.name.c_str(), kind.nanoseconds);
  }
  std::printf("%s\n", calls.kinds.empty() ? " none of the maths or the samplers" : "");
  const double call_floor = calls.OneThreadMilliseconds() / threads;
  if (call_floor > 0) {
    std::printf(
        "call floor: %.3f ms a frame on one thread, %.3f ms on %d; throughput %.2f x, latency "
        "%.2f x that floor\n",
        calls.OneThreadMilliseconds(), call_floor, threads, throughput / call_floor,
        median / call_floor);
  }
}

}  // namespace

int RunBench(const RawOptions& options) {
  PreparedRun run(options, true);
  for (const std::string& warning : run.warnings()) {
    std::fprintf(stderr, "plinket: %s\n", Printable(warning).c_str());
  }
  // Every frame's time is kept for the median, four bytes each, so the frames timed are bounded.
  constexpr std::int64_t kMostFramesTimed = 10'000'000;
  const std::int64_t count = run.frames().Count() * run.settings().repeat;
  if (count > kMostFramesTimed) {
    throw UsageError("bench times at most " + std::to_string(kMostFramesTimed) +
                     " frames in all (frames x --repeat), not " + std::to_string(count));
  }
  // The input is read before the clock starts, so only rendering is timed.
  run.PreloadLayer();

  InterruptWatch interrupt;
  Timings timings = TimeFrames(run, count, interrupt);
  if (timings.outcome.failure) {
    std::rethrow_exception(timings.outcome.failure);
  }
  if (interrupt.Ending() != 0) {
    interrupt.EndNow();
  }
  if (timings.outcome.interrupted || interrupt.Requested() || timings.milliseconds.empty()) {
    std::fprintf(stderr, "plinket: interrupted after %zu frames\n", timings.milliseconds.size());
    return kExitInterrupted;
  }
  run.session().CheckBalances();
  run.session().CheckFaultsFired();
  std::sort(timings.milliseconds.begin(), timings.milliseconds.end());
  PrintTimes(run, timings.milliseconds, timings.seconds);
  // A fault armed for the frames would land on the counting pass's frames instead.
  if (run.settings().fail_calls.empty()) {
    PrintFloors(run, timings.milliseconds, timings.seconds);
  }
  return 0;
}

}  // namespace plinket
