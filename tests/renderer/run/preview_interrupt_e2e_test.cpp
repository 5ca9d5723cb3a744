// Runs that end other than plainly: the animated preview made by ffmpeg (or a clear word when
// ffmpeg is missing, the frames written all the same), and Ctrl-C and the other signals that
// end a run, after which only whole frames are left.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "renderer/image_io/image_files.h"
#include "renderer/support/e2e_support.h"
#include "renderer/support/plinket_process.h"

namespace plinket_testing {
namespace {

TEST(RenderPreview, FfmpegMakesAGifAndAnMp4OfTheFrames) {
  ScratchFolder folder;
  plinket::WriteFrameFile(PatternLayer(64, 48, plinket::PixelDepth::k8), folder / "in.png");
  for (const char* preview : {"preview.gif", "preview.mp4"}) {
    const ProcessResult run =
        RunPlinket({"render", folder / "in.png", "--frames", "0-5", "-o", folder / "out/f_####.png",
                    "--preview", folder / ("out/" + std::string(preview))});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(std::string("Preview: ") + folder.path()), std::string::npos) << run.out;
  }
  EXPECT_EQ(ReadBytes(folder / "out/preview.gif").substr(0, 4), "GIF8");
  EXPECT_EQ(ReadBytes(folder / "out/preview.mp4").substr(4, 4), "ftyp");
  EXPECT_EQ(folder.Files().size(), 1u + 6u + 2u);
}

TEST(RenderPreview, OfOneUnnumberedFrameAndFromAFolderWithAColonInItsName) {
  ScratchFolder folder;
  plinket::WriteFrameFile(PatternLayer(32, 24, plinket::PixelDepth::k8), folder / "in.png");
  struct Case {
    std::vector<std::string> frames;
    std::string output;
    std::string preview;
  };
  const Case cases[] = {
      // A frame other than 0 written under a name without a number field.
      {{"--frame", "4"}, "one/still.png", "one/preview.gif"},
      // A relative folder name with a colon, which ffmpeg would take for a protocol.
      {{"--frames", "0-1"}, "take:2/f_%04d.png", "take:2/preview.mp4"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"render",    folder / "in.png", "-o",     c.output,
                                          "--preview", c.preview,         "--quiet"};
    arguments.insert(arguments.end(), c.frames.begin(), c.frames.end());
    const ProcessResult run = RunPlinket(arguments, ProcessOptions::In(folder.path()));
    EXPECT_EQ(run.exit_code, 0) << c.output << ": " << run.err;
    EXPECT_TRUE(std::filesystem::exists(folder / c.preview)) << c.preview;
  }
}

TEST(RenderPreview, WithoutFfmpegSaysHowToGetItAndStillWritesTheFrames) {
  ScratchFolder folder;
  plinket::WriteFrameFile(PatternLayer(32, 24, plinket::PixelDepth::k8), folder / "in.png");
  const ProcessResult run =
      RunPlinket({"render", folder / "in.png", "--frames", "0-2", "-o", folder / "out/f_####.png",
                  "--preview", folder / "out/preview.gif", "--quiet"},
                 ProcessOptions::WithPath(folder.path()));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("ffmpeg is not installed (on Debian: apt-get install ffmpeg); the "
                         "frames are written"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"in.png", "out/f_0000.png", "out/f_0001.png",
                                                      "out/f_0002.png"}));
}

// Whether a frame is being written (its temporary file exists) in folder/out.
bool WritingAFrame(const ScratchFolder& folder, const std::string& name = "") {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "out", ignored)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind(".f_", 0) == 0 && file.find(".part") != std::string::npos &&
        file.find(name) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Whether the process still runs, leaving its exit status for Wait to collect.
bool Running(const RunningProcess& process) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(process.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

TEST(RenderInterrupt, CtrlCLeavesOnlyWholeFrames) {
  ScratchFolder folder;
  const int kFrames = 400;
  // The test card at full size: slow enough per frame that the signal comes mid-run.
  const RunningProcess process =
      StartPlinket({"render", "--frames", "0-" + std::to_string(kFrames - 1), "-o",
                    folder / "out/f_%04d.png", "--frames-at-once", "2"});
  // Waits for the first frame, however long a loaded machine takes; no time is asserted.
  while (!std::filesystem::exists(folder / "out/f_0000.png") &&
         !std::filesystem::exists(folder / "out/f_0001.png")) {
    int status = 0;
    ASSERT_EQ(::waitpid(process.pid, &status, WNOHANG), 0) << "plinket ended early";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(::kill(process.pid, SIGINT), 0);
  const ProcessResult run = Wait(process);

  const std::vector<std::string> files = folder.Files();
  if (run.exit_code == 0) {
    // The whole run beat the signal: then every frame is there.
    EXPECT_EQ(files.size(), static_cast<std::size_t>(kFrames));
  } else {
    EXPECT_EQ(run.exit_code, 130) << run.err;
    // Frames rendered and still waiting to be written when the signal came are written too, and
    // counted: the count said is the files there.
    EXPECT_NE(run.err.find("interrupted: " + std::to_string(files.size()) + " of " +
                           std::to_string(kFrames) + " frames written, each one whole"),
              std::string::npos)
        << run.err << files.size() << " files";
    EXPECT_LT(files.size(), static_cast<std::size_t>(kFrames));
  }
  EXPECT_FALSE(files.empty());
  ExpectOnlyWholeFrames(folder.path());
}

struct SignalCase {
  const char* what;
  // Sent one after the other while a frame is being written (of the frame named, if any).
  std::vector<int> signals;
  std::string during_frame;
  int frames = 400;
  bool stderr_closed = false;
  int exit_code;
  const char* message;  // on stderr, when it is open
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.what;
}

class RenderSignal : public ::testing::TestWithParam<SignalCase> {};

// The signal comes while a frame's temporary file exists, where ending at once without care
// leaves the temporary behind; the run must still leave only whole frames and the exit code
// of the signal.
TEST_P(RenderSignal, LeavesOnlyWholeFramesAndTheSignalsExitCode) {
  const SignalCase& c = GetParam();
  // A frame is written in a few tens of milliseconds; should the test miss every one of them on
  // a loaded machine, it tries again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ScratchFolder folder;
    // 16-bit PNG frames of the test card, slow enough to write that the signal finds one open.
    ProcessOptions options;
    options.stderr_closed = c.stderr_closed;
    const RunningProcess process = StartPlinket(
        {"render", "--frames", "0-" + std::to_string(c.frames - 1), "-o", folder / "out/f_%04d.png",
         "--depth", "16", "--frames-at-once", c.during_frame.empty() ? "2" : "1"},
        options);
    bool sent = c.signals.empty();
    while (!sent && Running(process)) {
      if (WritingAFrame(folder, c.during_frame)) {
        for (const int signal : c.signals) {
          ASSERT_EQ(::kill(process.pid, signal), 0);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sent = true;
      }
    }
    const ProcessResult run = Wait(process);
    if (!sent) {
      continue;
    }
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    if (!c.stderr_closed) {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    ExpectOnlyWholeFrames(folder.path());
    return;
  }
  FAIL() << "no frame was seen being written";
}

// clang-format off
const SignalCase kSignals[] = {
    {"SecondCtrlC", {SIGINT, SIGINT}, "", 400, false, 130, ""},
    {"Hangup", {SIGHUP}, "", 400, false, 129, ""},
    {"Terminate", {SIGTERM}, "", 400, false, 143, ""},
    // The first progress line breaks the pipe; no signal is sent by the test.
    {"StderrClosed", {}, "", 400, true, 141, ""},
    {"CtrlCDuringTheLastFrame", {SIGINT}, "f_0007", 8, false, 130, "interrupted: 8 of 8 frames written, each one whole"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, RenderSignal, ::testing::ValuesIn(kSignals),
                         [](const ::testing::TestParamInfo<SignalCase>& param_info) {
                           return std::string(param_info.param.what);
                         });

TEST(RenderInterrupt, CtrlCDuringThePreviewSaysTheFramesAreWritten) {
  ScratchFolder folder;
  // An ffmpeg that says it started and then takes its time.
  std::filesystem::create_directory(folder / "bin");
  std::ofstream(folder / "bin/ffmpeg")
      << "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\nexec sleep 60\n";
  std::filesystem::permissions(folder / "bin/ffmpeg", std::filesystem::perms::owner_all);
  plinket::WriteFrameFile(PatternLayer(32, 24, plinket::PixelDepth::k8), folder / "in.png");
  const RunningProcess process =
      StartPlinket({"render", folder / "in.png", "--frames", "0-2", "-o", folder / "out/f_%04d.png",
                    "--preview", folder / "out/preview.gif"},
                   ProcessOptions::WithPath(folder / "bin:/usr/bin:/bin"));
  while (!std::filesystem::exists(folder / "bin/started")) {
    ASSERT_TRUE(Running(process)) << "plinket ended before the preview";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(::kill(process.pid, SIGINT), 0);
  const ProcessResult run = Wait(process);
  EXPECT_EQ(run.exit_code, 130) << run.err;
  EXPECT_NE(run.err.find("plinket: interrupted: no preview made; the 3 frames are written"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(folder.Files(),
            (std::vector<std::string>{"bin/ffmpeg", "bin/started", "in.png", "out/f_0000.png",
                                      "out/f_0001.png", "out/f_0002.png"}));
}

}  // namespace
}  // namespace plinket_testing
