// Which frames the program renders, end to end: malformed frame lists, chunks and patterns
// stop it with exit code 2 before anything is written; a sequence without --frames renders the
// frames it has on disk and names a missing one; the chunks of a shot, each rendered by its own
// process, give the very files of one render of the whole shot; --skip-existing leaves the
// whole frames already on disk and renders the rest.
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "renderer/image_io/image_files.h"
#include "renderer/support/e2e_support.h"
#include "renderer/support/plinket_process.h"

namespace plinket_testing {
namespace {

using plinket::PixelDepth;

// Many short-lived drops, so that every frame of a small layer differs from the next.
const std::vector<std::string> kRainy = {"--set", "Drip Rate=5", "--set", "Longevity (sec)=0.3",
                                         "--quiet"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Numbered(const char* format, long long frame) {
  char name[64];
  std::snprintf(name, sizeof name, format, frame);
  return name;
}

TEST(RenderFrameText, MalformedFramesChunksAndPatternsExitWithTwoAndTheirMessage) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"--frames", "9-5"}, "--frames 9-5: \"9-5\" is reversed"},
      {{"--frames", "1-10x0"}, "the step of \"1-10x0\" must be 1 or more"},
      {{"--frames", "5x2"}, "a step needs a range"},
      {{"--frames", "5,1"}, "list the frames in increasing order"},
      {{"--frames", "1,,2"}, "has an empty item"},
      {{"--frames", "1-b"}, "\"b\" is not a frame number"},
      {{"--frames", "20000000"}, "frame numbers run from -10000000 to 10000000"},
      {{"--frame", "x"}, "\"x\" is not a frame number"},
      {{"--chunk", "0/3"}, "--chunk \"0/3\": I must lie in 1 to 3"},
      {{"--chunk", "2"}, "--chunk \"2\" is not I/N"},
      {{"--frames", "0-3", "--chunk", "1/5"}, "--chunk 1/5: 4 frames make no 5 chunks"},
      {{"-o", "f_%04x.png"}, "'%' starts no frame field"},
      {{"-o", "f_#_@.png"}, "more than one frame field"},
      {{"--frames", "0-2", "-o", "one.png"}, "has no frame-number field"},
      {{"--frames", "0-9x3", "--preview", "p.gif"}, "--preview needs frames in a row"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    const ProcessResult run =
        RunPlinket(Join({"render"}, c.arguments), ProcessOptions{folder.path(), {}});
    EXPECT_EQ(run.exit_code, 2) << c.message << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_TRUE(folder.Files().empty()) << c.message;
  }
}

TEST(RenderFrameText, ASequenceWithoutFramesRendersTheFramesOnDiskAndNamesAGap) {
  ScratchFolder folder;
  for (int frame = -1; frame <= 2; ++frame) {
    plinket::WriteFrameFile(PatternLayer(24, 16, PixelDepth::k8, frame),
                            folder / Numbered("seq_%04lld.png", frame));
  }
  // Names the pattern does not write are no frames of it.
  std::ofstream(folder / "seq_7.png") << "x";
  std::ofstream(folder / "seq_0009.png.txt") << "x";
  // A lone '#' is four digits, as is "%04d"; with no longevity each output is its input.
  const ProcessResult run = RunPlinket({"render", folder / "seq_#.png", "--set",
                                        "Longevity (sec)=0", "-o", folder / "out/o_@@@@@.png"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("Rendered 4 frames"), std::string::npos) << run.out;
  for (int frame = -1; frame <= 2; ++frame) {
    EXPECT_TRUE(SamePixels(ReadFrame(folder / Numbered("out/o_%05lld.png", frame), PixelDepth::k8),
                           PatternLayer(24, 16, PixelDepth::k8, frame)))
        << frame;
  }

  std::filesystem::remove(folder / "seq_0001.png");
  const ProcessResult gap =
      RunPlinket({"render", folder / "seq_%04d.png", "--quiet", "-o", folder / "gap/o_%04d.png"});
  EXPECT_EQ(gap.exit_code, 1) << gap.err;
  EXPECT_NE(gap.err.find("lacks frame 1 (\"" + folder / "seq_0001.png" +
                         "\") between its frames -1 and 2"),
            std::string::npos)
      << gap.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "gap"));
}

TEST(RenderFrameText, KeyframesThatAllLieOutsideTheFramesAreWarnedOf) {
  ScratchFolder folder;
  const std::string input = folder / "in.png";
  plinket::WriteFrameFile(PatternLayer(24, 16, PixelDepth::k8), input);
  const std::vector<std::string> shot = {"render",    input, "--frames",
                                         "1001-1002", "-o",  folder / "out/f_####.png"};
  const ProcessResult seconds = RunPlinket(Join(shot, {"--key", "Drip Rate=0:1,1.6:4"}));
  EXPECT_EQ(seconds.exit_code, 0) << seconds.err;
  EXPECT_NE(seconds.err.find("plinket: warning: every keyframe of \"Drip Rate\" lies before "
                             "frame 1001"),
            std::string::npos)
      << seconds.err;
  const ProcessResult frames = RunPlinket(Join(shot, {"--key", "Drip Rate=1001f:1,1048f:4"}));
  EXPECT_EQ(frames.exit_code, 0) << frames.err;
  EXPECT_EQ(frames.err.find("warning"), std::string::npos) << frames.err;
}

TEST(RenderChunks, TheChunksOfNinetyFramesGiveTheFilesOfOneRender) {
  ScratchFolder folder;
  const std::string input = folder / "in.png";
  plinket::WriteFrameFile(PatternLayer(32, 24, PixelDepth::k8), input);
  const std::vector<std::string> shot = Join({"render", input, "--frames", "1001-1090"}, kRainy);
  const ProcessResult whole = RunPlinket(Join(shot, {"-o", folder / "whole/f_####.png"}));
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  ASSERT_EQ(ScratchFolder::FilesIn(folder / "whole").size(), 90u);

  for (const int n : {1, 4, 7}) {
    const std::string out = folder / ("in" + std::to_string(n));
    std::vector<RunningProcess> chunks;
    for (int i = 1; i <= n; ++i) {
      chunks.push_back(
          StartPlinket(Join(shot, {"--chunk", std::to_string(i) + "/" + std::to_string(n),
                                   "--frames-at-once", "2", "-o", out + "/f_####.png"})));
    }
    for (const RunningProcess& chunk : chunks) {
      const ProcessResult result = Wait(chunk);
      ASSERT_EQ(result.exit_code, 0) << result.err;
    }
    // Every frame once (no other file), each byte for byte the one-process render's.
    EXPECT_EQ(ScratchFolder::FilesIn(out), ScratchFolder::FilesIn(folder / "whole")) << n;
    for (int frame = 1001; frame <= 1090; ++frame) {
      const std::string name = Numbered("/f_%04lld.png", frame);
      EXPECT_EQ(ReadBytes(out + name), ReadBytes(folder / ("whole" + name)))
          << "frame " << frame << " in " << n << " chunks";
    }
  }
}

// --skip-existing keeps only a frame whose file its format's reader reads whole, at the run's
// size and channels: every other file under a frame's name is said on a line of its own and
// rendered again, also under --quiet, and a temporary left by a process that no longer runs is
// removed (one of a process still running is left to it).
TEST(RenderChunks, SkipExistingKeepsOnlyWholeFramesAndRendersTheRestAgain) {
  ScratchFolder folder;
  const std::string input = folder / "in.png";
  plinket::WriteFrameFile(PatternLayer(32, 24, PixelDepth::k8), input);
  const std::vector<std::string> shot = Join({"render", input, "--frames", "0-9"}, kRainy);
  ASSERT_EQ(RunPlinket(Join(shot, {"-o", folder / "whole/f_%04d.png"})).exit_code, 0);
  const std::string out = folder / "again";
  ASSERT_EQ(RunPlinket(Join(shot, {"-o", out + "/f_%04d.png"})).exit_code, 0);

  struct Damage {
    int frame;
    const char* said;  // empty: nothing to say, the file is gone
    std::function<void(const std::string& path)> make;
  };
  const auto cut = [](std::uintmax_t size) {
    return [size](const std::string& path) { std::filesystem::resize_file(path, size); };
  };
  const auto other = [&](int width, int channels) {
    return [width, channels](const std::string& path) {
      OIIO::ImageBuf image(OIIO::ImageSpec(width, 24, channels, OIIO::TypeDesc::UINT8));
      OIIO::ImageBufAlgo::zero(image);
      std::filesystem::remove(path);
      ASSERT_TRUE(image.write(path)) << image.geterror();
    };
  };
  const std::uintmax_t size = std::filesystem::file_size(out + "/f_0003.png");
  const Damage damages[] = {
      {1, "", [](const std::string& path) { std::filesystem::remove(path); }},
      {2, "is empty", cut(0)},
      {3, "cannot be read whole: ", cut(size / 2)},
      // The signature and the header chunk, nothing after.
      {4, "cannot be read: ", cut(33)},
      {5, "cannot be read: ",
       [](const std::string& path) { std::ofstream(path, std::ios::trunc) << "kept"; }},
      {6, "is 16x24, not 32x24", other(16, 4)},
      {7, "has 3 channels, not 4", other(32, 3)},
      {8, "is not a regular file",
       [](const std::string& path) {
         std::filesystem::remove(path);
         ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
       }},
  };
  for (const Damage& damage : damages) {
    damage.make(out + Numbered("/f_%04d.png", damage.frame));
  }
  // Frame 9 is whole; beside it a temporary of a process long gone, and one of this one.
  const std::string left = out + "/.f_0009.png.part99999999";
  const std::string alive = out + "/.f_0009.png.part" + std::to_string(::getpid());
  std::ofstream(left) << "part";
  std::ofstream(alive) << "part";
  const auto kept = std::filesystem::last_write_time(out + "/f_0000.png");

  const ProcessResult rerun =
      RunPlinket(Join(shot, {"--skip-existing", "-o", out + "/f_%04d.png"}));
  ASSERT_EQ(rerun.exit_code, 0) << rerun.err;
  for (const Damage& damage : damages) {
    const std::string name = out + Numbered("/f_%04d.png", damage.frame);
    const std::string line =
        "plinket: frame " + std::to_string(damage.frame) + ": \"" + name + "\" " + damage.said;
    EXPECT_EQ(rerun.err.find(line) != std::string::npos, *damage.said != '\0') << line << "\n"
                                                                               << rerun.err;
    // Read only as a file: a FIFO left in place would hold the read.
    ASSERT_TRUE(std::filesystem::is_regular_file(name)) << name;
    EXPECT_EQ(ReadBytes(name), ReadBytes(folder / Numbered("whole/f_%04d.png", damage.frame)))
        << name;
  }
  EXPECT_EQ(std::filesystem::last_write_time(out + "/f_0000.png"), kept);
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(alive));
}

}  // namespace
}  // namespace plinket_testing
