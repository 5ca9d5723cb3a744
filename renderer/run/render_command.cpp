#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <system_error>

#include "renderer/base/run_failure.h"
#include "renderer/file_guards/input_guard.h"
#include "renderer/frames/frame_log.h"
#include "renderer/frames/frame_scheduler.h"
#include "renderer/image_io/image_files.h"
#include "renderer/image_io/preview_maker.h"
#include "renderer/run/commands.h"
#include "renderer/run/interrupt_watch.h"
#include "renderer/run/prepared_run.h"
#include "renderer/run/progress_display.h"

namespace plinket {

namespace {

namespace fs = std::filesystem;

// Makes the folder of path and proves it takes a new file, before any frame is rendered.
void CheckFolderWritable(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) {
    folder = ".";
  }
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder, error)) {
    throw RunError("output folder \"" + folder.string() + "\" cannot be made" +
                   (error ? ": " + error.message() : std::string(": a file is in the way")));
  }
  const std::string probe = TemporaryPathFor((folder / "probe").string());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) {
    throw RunError("output folder \"" + folder.string() + "\" cannot be written: " +
                   std::error_code(errno, std::generic_category()).message());
  }
  ::close(fd);
  ::unlink(probe.c_str());
}

std::string FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

// The frames still to render: with --skip-existing, those whose file is not there yet. A file
// that exists is whole, since frames are renamed into place only when written.
// Frames left to render are kept as spans, so the run holds no list of its frames either way.
FrameRange FramesToRender(const PreparedRun& run, FrameLog& log) {
  const RunSettings& settings = run.settings();
  if (!settings.skip_existing) {
    return run.frames();
  }
  std::vector<FrameSpan> spans;
  run.frames().ForEach([&](std::int64_t frame) {
    const std::string path = settings.output.PathFor(frame);
    std::error_code error;
    if (fs::exists(path, error)) {
      log.Record(frame, path, 0, "skipped");
      return;
    }
    if (!spans.empty()) {
      FrameSpan& span = spans.back();
      // A span of one frame takes any step; a longer one only its own.
      if (span.first == span.last) {
        span.step = frame - span.last;
      }
      if (frame - span.last == span.step) {
        span.last = frame;
        return;
      }
    }
    spans.push_back(FrameSpan{frame, frame, 1});
  });
  return FrameRange(std::move(spans));
}

}  // namespace

int RunRender(const RawOptions& options) {
  ProgressDisplay progress(ProgressDisplay::StyleFor(stderr, options.quiet), options.verbose);
  PreparedRun run(options, false, [&](const std::string& what) { progress.Status(what); });
  progress.Clear();
  const RunSettings& settings = run.settings();
  // From here on a signal is heard, so none can end the program while the folder's probe file
  // exists.
  InterruptWatch interrupt;
  const InputGuard inputs(run.source().files());
  inputs.Check(settings.output, settings.frames, "--output");
  if (settings.preview) {
    inputs.Check(*settings.preview, "--preview");
  }
  CheckFolderWritable(settings.output.PathFor(settings.frames.First()));
  if (settings.preview) {
    CheckFolderWritable(*settings.preview);
  }
  for (const std::string& warning : run.warnings()) {
    std::fprintf(stderr, "plinket: %s\n", warning.c_str());
  }
  if (!settings.quiet) {
    for (const std::string& note : run.notes()) {
      std::fprintf(stderr, "plinket: %s\n", note.c_str());
    }
  }

  FrameLog log(settings.log_json);
  const FrameRange frames = FramesToRender(run, log);
  const std::int64_t skipped = run.frames().Count() - frames.Count();
  if (skipped > 0 && !settings.quiet) {
    std::fprintf(stderr, "plinket: %lld of %lld frames are already on disk and left as they are\n",
                 static_cast<long long>(skipped), static_cast<long long>(run.frames().Count()));
  }

  // Frames are written under a shared hold of this lock; a signal that ends the run takes it
  // whole, so a frame being written is finished and renamed first and no new one starts.
  std::shared_mutex writing;
  const auto end_if_asked = [&] {
    if (interrupt.Ending() != 0) {
      writing.lock();
      interrupt.EndNow();
    }
  };
  // Each frame's time, from the thread that rendered it to the one that shows progress.
  std::mutex times_mutex;
  std::map<std::int64_t, double> times;
  progress.Start(frames.Count());
  const auto start = std::chrono::steady_clock::now();
  // Frames are encoded and written on threads of their own, as many as render at once, so the
  // next frames render meanwhile; a rendered frame waits for a free writer, which keeps the
  // frames held in memory to twice the frames at once.
  const ScheduleOutcome outcome = RunFramePipeline(
      frames.Count(), WalkFrames(frames), settings.frames_at_once, settings.frames_at_once,
      [&](std::int64_t frame) -> FrameRest {
        const auto frame_start = std::chrono::steady_clock::now();
        const std::string path = settings.output.PathFor(frame);
        const auto milliseconds = [frame_start] {
          return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                           frame_start)
              .count();
        };
        // Held through the encoding, whose extra channels and metadata come from it.
        std::shared_ptr<const ImageFile> input;
        std::shared_ptr<const simhost::World> output;
        try {
          input = run.InputFor(frame);
          output = std::make_shared<const simhost::World>(
              run.session().Render(frame, run.RequestFor(frame)));
        } catch (const std::exception& failure) {
          log.Record(frame, path, milliseconds(), "failed", failure.what());
          throw;
        }
        return [&, frame, path, milliseconds, input, output]() mutable {
          try {
            std::error_code error;
            fs::create_directories(FolderOf(path), error);
            try {
              std::shared_lock hold(writing);
              // Checked again as each frame is written, in case a file came into the folder
              // since.
              inputs.Check(path, "--output");
              // Encoded straight into the file, so the frame's file bytes are not held in
              // memory beside the next frame's render.
              WholeFileWriter file(path);
              EncodeFrame(*output, path, file, run.frame_format(), run.SourceFor(*input));
              // The frame's world goes back to the host once it is encoded, so the next frame
              // can take it while this one is flushed to the disk.
              output.reset();
              input.reset();
              file.Finish();
            } catch (const RunError& failure) {
              throw RunError("frame " + std::to_string(frame) + ": " + failure.what());
            }
          } catch (const std::exception& failure) {
            log.Record(frame, path, milliseconds(), "failed", failure.what());
            throw;
          }
          const double ms = milliseconds();
          log.Record(frame, path, ms, "written");
          std::lock_guard lock(times_mutex);
          times[frame] = ms;
        };
      },
      [&](std::int64_t frame) {
        double ms = 0;
        {
          std::lock_guard lock(times_mutex);
          ms = times[frame];
          times.erase(frame);
        }
        progress.FrameDone(frame, ms, settings.output.PathFor(frame));
      },
      [&] {
        end_if_asked();
        return interrupt.Requested();
      });
  progress.Finish();
  end_if_asked();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (outcome.failure) {
    std::rethrow_exception(outcome.failure);
  }
  const std::string first = settings.output.PathFor(settings.frames.First());
  const std::string last = settings.output.PathFor(settings.frames.Last());
  if (outcome.interrupted || interrupt.Requested()) {
    std::fprintf(stderr,
                 "plinket: interrupted: %lld of %lld frames written, each one whole, into %s\n",
                 static_cast<long long>(outcome.frames_done),
                 static_cast<long long>(frames.Count()), FolderOf(first).c_str());
    return kExitInterrupted;
  }
  run.session().CheckBalances();
  run.session().CheckFaultsFired();
  if (!settings.quiet) {
    // The rate the frames were rendered at and the threads they had, since both may come from
    // the input and the machine rather than the command line.
    std::printf(
        "Rendered %lld frame%s of %dx%d at %s fps from %s (%s, %s, %s quality, %d thread%s, %d "
        "frame%s at once) in %.2f s, %.2f fps\n",
        static_cast<long long>(outcome.frames_done), outcome.frames_done == 1 ? "" : "s",
        run.output_width(), run.output_height(), settings.rate.Describe().c_str(),
        run.source().Describe().c_str(), DepthName(run.depth()).c_str(),
        settings.smart ? "smart" : "classic", settings.high_quality ? "high" : "draft",
        settings.threads, settings.threads == 1 ? "" : "s", settings.frames_at_once,
        settings.frames_at_once == 1 ? "" : "s", seconds,
        seconds > 0 ? static_cast<double>(outcome.frames_done) / seconds : 0.0);
    std::printf("Frames: %s%s\n", first.c_str(),
                first == last ? "" : (" .. " + fs::path(last).filename().string()).c_str());
    std::fflush(stdout);
  }
  if (settings.preview) {
    PreviewRequest request{settings.output, settings.frames.First(), settings.frames.Count(),
                           settings.rate, *settings.preview};
    request.linear_frames = run.frame_format().colour_space == "linear" ||
                            run.frame_format().colour_space == "scene_linear";
    progress.Status("making the preview " + *settings.preview);
    const PreviewOutcome made =
        MakePreview(request, [&] { return interrupt.Requested() || interrupt.Ending() != 0; });
    progress.Clear();
    end_if_asked();
    if (made == PreviewOutcome::kStopped) {
      std::fprintf(stderr,
                   "plinket: interrupted: no preview made; the %lld frames are written, into %s\n",
                   static_cast<long long>(outcome.frames_done), FolderOf(first).c_str());
      return kExitInterrupted;
    }
    if (made == PreviewOutcome::kNoFfmpeg) {
      std::fprintf(stderr,
                   "plinket: no preview: ffmpeg is not installed (on Debian: apt-get install "
                   "ffmpeg); the frames are written\n");
    } else if (!settings.quiet) {
      std::printf("Preview: %s\n", settings.preview->c_str());
    }
  }
  end_if_asked();
  return 0;
}

}  // namespace plinket
