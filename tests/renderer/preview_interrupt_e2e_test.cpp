// Runs that end other than plainly: the animated preview made by ffmpeg (or a clear word when
// ffmpeg is missing, the frames written all the same), and Ctrl-C, after which only whole
// frames are left.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "renderer/e2e_support.h"
#include "renderer/image_files.h"
#include "renderer/plinket_process.h"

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
    const ProcessResult run = RunPlinket(arguments, ProcessOptions{folder.path(), {}});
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
                 ProcessOptions{{}, folder.path()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("ffmpeg is not installed (on Debian: apt-get install ffmpeg); the "
                         "frames are written"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"in.png", "out/f_0000.png", "out/f_0001.png",
                                                      "out/f_0002.png"}));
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
    EXPECT_NE(run.err.find("interrupted: "), std::string::npos) << run.err;
    EXPECT_LT(files.size(), static_cast<std::size_t>(kFrames));
  }
  EXPECT_FALSE(files.empty());
  for (const std::string& file : files) {
    ASSERT_EQ(file.rfind("out/f_", 0), 0u) << "not a frame: " << file;
    auto input = OIIO::ImageInput::open(folder / file);
    ASSERT_TRUE(input) << file << ": " << OIIO::geterror();
    std::vector<unsigned char> pixels(1280 * 720 * 4);
    EXPECT_TRUE(input->read_image(0, 0, 0, 4, OIIO::TypeDesc::UINT8, pixels.data()))
        << file << " is not whole: " << input->geterror();
  }
}

}  // namespace
}  // namespace plinket_testing
