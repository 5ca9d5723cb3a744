#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <system_error>

#include "renderer/base/printable_text.h"
#include "renderer/base/run_failure.h"
#include "renderer/file_guards/input_guard.h"
#include "renderer/frames/frame_log.h"
#include "renderer/frames/frame_scheduler.h"
#include "renderer/image_io/frame_on_disk.h"
#include "renderer/image_io/image_files.h"
#include "renderer/image_io/left_temporaries.h"
#include "renderer/image_io/preview_maker.h"
#include "renderer/run/commands.h"
#include "renderer/run/drop_list_file.h"
#include "renderer/run/frame_progress.h"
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

// The frames still to render: with --skip-existing, those without a whole file of the run's
// format, channels and size (frame_on_disk.h); a file that is not is rendered again, and says
// so, and temporaries that a run ended by force left beside the frames are removed. Frames left
// to render are kept as spans, so the run holds no list of its frames either way. Each frame's
// file is read whole, which takes a while for many large ones: a signal is heard between them.
// Empty when a signal asked the run to stop.
std::optional<FrameRange> FramesToRender(const PreparedRun& run, FrameLog& log,
                                         const InterruptWatch& interrupt) {
  const RunSettings& settings = run.settings();
  if (!settings.skip_existing) {
    return run.frames();
  }
  std::vector<FrameSpan> spans;
  LeftTemporaries temporaries;
  int removed = 0;
  bool stopped = false;
  run.frames().ForEach([&](std::int64_t frame) {
    if (stopped || interrupt.Requested() || interrupt.Ending() != 0) {
      // Nothing is written yet, so nothing needs finishing.
      if (interrupt.Ending() != 0) {
        interrupt.EndNow();
      }
      stopped = true;
      return;
    }
    const std::string path = settings.output.PathFor(frame);
    removed += temporaries.RemoveFor(path);
    std::error_code error;
    if (fs::symlink_status(path, error).type() != fs::file_type::not_found) {
      const std::string fault = WhyNotWhole(path, run.expected_frame());
      if (fault.empty()) {
        try {
          log.Record(frame, path, 0, "skipped");
        } catch (const RunError&) {
          // The log gave up on its reader for a signal that ends the run.
          if (interrupt.Ending() != 0) {
            interrupt.EndNow();
          }
          throw;
        }
        return;
      }
      std::fprintf(stderr, "plinket: frame %lld: \"%s\" %s; it is rendered again\n",
                   static_cast<long long>(frame), Printable(path).c_str(),
                   Printable(fault).c_str());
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
  if (stopped) {
    return std::nullopt;
  }
  if (removed > 0 && !settings.quiet) {
    std::fprintf(stderr, "plinket: %d temporary file%s left by an earlier run removed\n", removed,
                 removed == 1 ? "" : "s");
  }
  return FrameRange(std::move(spans));
}

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Before any frame: no output reaches an input, and the folders of the frames and the preview
// take new files.
void CheckOutputs(const RunSettings& settings, const InputGuard& inputs) {
  inputs.Check(settings.output, settings.frames, "--output");
  if (settings.preview) {
    inputs.Check(*settings.preview, "--preview");
  }
  if (settings.drops) {
    inputs.Check(*settings.drops, "--drops");
  }
  CheckFolderWritable(settings.output.PathFor(settings.frames.First()));
  if (settings.preview) {
    CheckFolderWritable(*settings.preview);
  }
  if (settings.drops) {
    CheckFolderWritable(*settings.drops);
  }
}

// The run's warnings, and its notes unless it is quiet.
void SayWarningsAndNotes(const PreparedRun& run) {
  for (const std::string& warning : run.warnings()) {
    std::fprintf(stderr, "plinket: %s\n", Printable(warning).c_str());
  }
  if (!run.settings().quiet) {
    for (const std::string& note : run.notes()) {
      std::fprintf(stderr, "plinket: %s\n", Printable(note).c_str());
    }
  }
}

// Each frame's work in its two parts: the render, on one of the render threads, and the rest
// it hands on, the encoding and writing of its file, on a writer's thread. Each frame's time
// goes from the thread that wrote it to the one that shows progress.
class FrameWork {
 public:
  // Frames are written under a shared hold of writing; a signal that ends the run takes it
  // whole, so a frame being written is finished and renamed first and no new one starts.
  // drops: where the frames' drops go, or null without --drops.
  FrameWork(PreparedRun& run, const InputGuard& inputs, FrameLog& log, std::shared_mutex& writing,
            FrameProgress& progress, DropListFile* drops)
      : run_(run),
        inputs_(inputs),
        log_(log),
        writing_(writing),
        progress_(progress),
        drops_(drops) {}

  FrameRest Render(std::int64_t frame) {
    const Clock::time_point start = Clock::now();
    std::string path = run_.settings().output.PathFor(frame);
    // Held through the encoding, whose extra channels and metadata come from it.
    std::shared_ptr<const ImageFile> input;
    std::shared_ptr<Rendered> rendered;
    try {
      input = run_.InputFor(frame);
      simhost::RenderRequest request = run_.RequestFor(frame);
      request.progress = progress_.ListenerFor(frame);
      rendered = std::make_shared<Rendered>(run_.session().RenderWithPasses(frame, request));
      progress_.Rendered(frame);
    } catch (const std::exception& failure) {
      progress_.Done(frame);
      log_.Record(frame, path, MillisecondsSince(start), "failed", failure.what());
      throw;
    }
    return [this, frame, path = std::move(path), start, input, rendered]() mutable {
      Write(frame, path, start, std::move(input), std::move(rendered));
    };
  }

  // The time the frame took, render and write; asked once, when the frame is done.
  double TakeTime(std::int64_t frame) {
    std::lock_guard lock(times_mutex_);
    const double ms = times_[frame];
    times_.erase(frame);
    return ms;
  }

 private:
  using Rendered = EffectSession::RenderedFrame;

  void Write(std::int64_t frame, const std::string& path, Clock::time_point start,
             std::shared_ptr<const ImageFile> input, std::shared_ptr<Rendered> output) {
    double ms = 0;
    try {
      std::error_code error;
      fs::create_directories(FolderOf(path), error);
      try {
        std::shared_lock hold(writing_);
        // Checked again as each frame is written, in case a file came into the folder since.
        inputs_.Check(path, "--output");
        // Encoded straight into the file, so the frame's file bytes are not held in memory
        // beside the next frame's render.
        WholeFileWriter file(path);
        FrameSource source = run_.SourceFor(*input);
        source.surface = output->surface ? &*output->surface : nullptr;
        EncodeFrame(output->output, path, file, run_.frame_format(), source);
        if (drops_ != nullptr) {
          drops_->Add(frame, std::move(output->drops));
        }
        // The frame's world goes back to the host once it is encoded, so the next frame can
        // take it while this one is flushed to the disk.
        output.reset();
        input.reset();
        file.Finish();
        // Logged while the hold lasts, so a signal that ends the run after the rename finds the
        // frame in the log as well as on disk.
        ms = MillisecondsSince(start);
        log_.Record(frame, path, ms, "written");
      } catch (const RunError& failure) {
        throw RunError("frame " + std::to_string(frame) + ": " + failure.what());
      }
    } catch (const std::exception& failure) {
      progress_.Done(frame);
      log_.Record(frame, path, MillisecondsSince(start), "failed", failure.what());
      throw;
    }
    std::lock_guard lock(times_mutex_);
    times_[frame] = ms;
  }

  PreparedRun& run_;
  const InputGuard& inputs_;
  FrameLog& log_;
  std::shared_mutex& writing_;
  FrameProgress& progress_;
  DropListFile* drops_;
  std::mutex times_mutex_;
  std::map<std::int64_t, double> times_;
};

// What a run that finished says on stdout: the frames, the rate they were rendered at and the
// threads they had (since both may come from the input and the machine rather than the command
// line), the time, and where the files are.
void PrintSummary(const PreparedRun& run, const ScheduleOutcome& outcome, double seconds) {
  const RunSettings& settings = run.settings();
  const std::string first = settings.output.PathFor(settings.frames.First());
  const std::string last = settings.output.PathFor(settings.frames.Last());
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

// The preview of the frames written, made by ffmpeg; should_stop is asked while it runs.
PreviewOutcome MakeThePreview(const PreparedRun& run, ProgressDisplay& progress,
                              const std::function<bool()>& should_stop) {
  const RunSettings& settings = run.settings();
  PreviewRequest request{settings.output, settings.frames.First(), settings.frames.Count(),
                         settings.rate, *settings.preview};
  request.linear_frames = run.frame_format().colour_space == "linear" ||
                          run.frame_format().colour_space == "scene_linear";
  progress.Status("making the preview " + *settings.preview);
  const PreviewOutcome made = MakePreview(request, should_stop);
  progress.Clear();
  return made;
}

// What the preview's making ends in, said; returns the exit code.
int SayPreview(const PreparedRun& run, PreviewOutcome made, std::int64_t frames_done) {
  const RunSettings& settings = run.settings();
  if (made == PreviewOutcome::kStopped) {
    std::fprintf(stderr,
                 "plinket: interrupted: no preview made; the %lld frames are written, into %s\n",
                 static_cast<long long>(frames_done),
                 Printable(FolderOf(settings.output.PathFor(settings.frames.First()))).c_str());
    return kExitInterrupted;
  }
  if (made == PreviewOutcome::kNoFfmpeg) {
    std::fprintf(stderr,
                 "plinket: no preview: ffmpeg is not installed (on Debian: apt-get install "
                 "ffmpeg); the frames are written\n");
  } else if (!settings.quiet) {
    std::printf("Preview: %s\n", settings.preview->c_str());
  }
  return 0;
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
  CheckOutputs(settings, inputs);
  SayWarningsAndNotes(run);

  FrameLog log(
      settings.log_json, [&] { return interrupt.Ending() != 0; }, ThisTask(settings.chunk));
  const std::optional<FrameRange> to_render = FramesToRender(run, log, interrupt);
  if (!to_render) {
    std::fprintf(stderr, "plinket: interrupted before any frame was rendered\n");
    return kExitInterrupted;
  }
  const FrameRange& frames = *to_render;
  const std::int64_t skipped = run.frames().Count() - frames.Count();
  if (skipped > 0 && !settings.quiet) {
    std::fprintf(stderr, "plinket: %lld of %lld frames are already on disk and left as they are\n",
                 static_cast<long long>(skipped), static_cast<long long>(run.frames().Count()));
  }

  std::shared_mutex writing;
  const auto end_if_asked = [&] {
    if (interrupt.Ending() != 0) {
      writing.lock();
      interrupt.EndNow();
    }
  };
  FrameProgress frame_progress;
  std::optional<DropListFile> drops;
  if (settings.drops) {
    drops.emplace(*settings.drops, settings.rate);
  }
  FrameWork work(run, inputs, log, writing, frame_progress, drops ? &*drops : nullptr);
  progress.Start(frames.Count());
  const Clock::time_point start = Clock::now();
  // Frames are encoded and written on threads of their own, so the next frames render
  // meanwhile; a rendered frame waits for a free writer, which keeps the frames held in memory
  // to those rendering and those being written (prepared_run.h).
  const ScheduleOutcome outcome = RunFramePipeline(
      frames.Count(), WalkFrames(frames), settings.frames_at_once, run.writers(),
      [&](std::int64_t frame) { return work.Render(frame); },
      [&](std::int64_t frame) {
        frame_progress.Done(frame);
        progress.FrameDone(frame, work.TakeTime(frame), settings.output.PathFor(frame));
      },
      [&] {
        end_if_asked();
        progress.Tick(frame_progress.InFlight());
        return interrupt.Requested();
      });
  progress.Finish();
  end_if_asked();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (outcome.failure) {
    std::rethrow_exception(outcome.failure);
  }
  // The drops of the frames written, also when the run was interrupted: they go with the files.
  if (drops) {
    drops->Write();
  }
  if (outcome.interrupted || interrupt.Requested()) {
    std::fprintf(
        stderr, "plinket: interrupted: %lld of %lld frames written, each one whole, into %s\n",
        static_cast<long long>(outcome.frames_done), static_cast<long long>(frames.Count()),
        Printable(FolderOf(settings.output.PathFor(settings.frames.First()))).c_str());
    return kExitInterrupted;
  }
  run.session().CheckBalances();
  run.session().CheckFaultsFired();
  if (!settings.quiet) {
    PrintSummary(run, outcome, seconds);
  }
  if (settings.preview) {
    const PreviewOutcome made = MakeThePreview(
        run, progress, [&] { return interrupt.Requested() || interrupt.Ending() != 0; });
    end_if_asked();
    if (const int code = SayPreview(run, made, outcome.frames_done); code != 0) {
      return code;
    }
  }
  end_if_asked();
  return 0;
}

}  // namespace plinket
