// Faults of the files themselves, each ending the run with one line of ours and exit code 1 and
// leaving only whole frames: writes that fail part-way as on a full disk (a file-size limit
// with SIGXFSZ ignored), one frame at a time and several at once, a frame that cannot take its
// name while the frames after it render, and damaged inputs whose image library would print
// its own lines or crash.
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "renderer/image_io/image_files.h"
#include "renderer/support/e2e_support.h"
#include "renderer/support/plinket_process.h"

namespace plinket_testing {
namespace {

namespace fs = std::filesystem;

struct FileFault {
  const char* what;
  std::vector<std::string> arguments;  // "@" stands for the scratch folder
  std::optional<long> file_size_limit;
  const char* message;
};

void PrintTo(const FileFault& c, std::ostream* os) {
  *os << c.what;
}

// Inputs: a whole PNG and TIFF, each cut to half its size, and a PNG with a damaged byte in its
// image data.
void MakeDamagedInputs(const ScratchFolder& folder) {
  // Large enough for the image library to decode the TIFF's strips side by side.
  OIIO::ImageBuf checks(OIIO::ImageSpec(1280, 720, 4, OIIO::TypeDesc::UINT8));
  const float dark[4] = {0.1f, 0.2f, 0.3f, 1.0f};
  const float light[4] = {0.9f, 0.8f, 0.7f, 1.0f};
  OIIO::ImageBufAlgo::checker(checks, 16, 16, 1, dark, light);
  for (const char* name : {"whole.png", "whole.tif"}) {
    ASSERT_TRUE(checks.write(folder / name)) << checks.geterror();
  }
  for (const std::string extension : {".png", ".tif"}) {
    const std::string whole = folder / ("whole" + extension);
    fs::copy_file(whole, folder / ("cut" + extension));
    fs::resize_file(folder / ("cut" + extension), fs::file_size(whole) / 2);
  }
  std::string bytes = ReadBytes(folder / "whole.png");
  const std::size_t at = bytes.find("IDAT") + 4 + 2;
  bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
  std::ofstream(folder / "damaged.png", std::ios::binary) << bytes;
}

class RenderFileFault : public ::testing::TestWithParam<FileFault> {};

TEST_P(RenderFileFault, OneLineExitOneAndOnlyWholeFrames) {
  const FileFault& c = GetParam();
  ScratchFolder folder;
  MakeDamagedInputs(folder);
  const std::vector<std::string> inputs = folder.Files();
  const auto substitute = [&](std::string text) {
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@')) {
      text.replace(at, 1, folder.path());
    }
    return text;
  };
  std::vector<std::string> arguments;
  for (const std::string& argument : c.arguments) {
    arguments.push_back(substitute(argument));
  }
  ProcessOptions options;
  options.file_size_limit = c.file_size_limit;
  const ProcessResult run = RunPlinket(arguments, options);
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(run.err.rfind("plinket: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(substitute(c.message)), std::string::npos) << run.err;
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "more than one line:\n" << run.err;
  // Every frame here is larger than the limit, so none may be left, whole or in part.
  EXPECT_EQ(folder.Files(), inputs);
}

// The test card's frames are 1280x720: far above 40 kB in either format. TIFF is written into a
// file in memory, which the limit stops too, so its line ends in the library's words.
// clang-format off
const FileFault kFileFaults[] = {
    {"FullDiskPngOneAtATime", {"render", "-q", "--frames", "0-2", "--frames-at-once", "1", "-o", "@/out/f_%04d.png"}, 40000, "frame 0: cannot write \"@/out/f_0000.png\": File too large"},
    {"FullDiskPngSeveralAtOnce", {"render", "-q", "--frames", "0-5", "--frames-at-once", "4", "-o", "@/out/f_%04d.png"}, 40000, "frame 0: cannot write \"@/out/f_0000.png\": File too large"},
    {"FullDiskJpegOneAtATime", {"render", "-q", "--frames", "0-2", "--frames-at-once", "1", "-o", "@/out/f_%04d.jpg"}, 40000, "frame 0: cannot write \"@/out/f_0000.jpg\": File too large"},
    {"FullDiskJpegSeveralAtOnce", {"render", "-q", "--frames", "0-5", "--frames-at-once", "4", "-o", "@/out/f_%04d.jpg"}, 40000, "frame 0: cannot write \"@/out/f_0000.jpg\": File too large"},
    {"FullDiskExrOneAtATime", {"render", "-q", "--frames", "0-1", "--frames-at-once", "1", "-o", "@/out/f_%04d.exr"}, 40000, "frame 0: cannot write \"@/out/f_0000.exr\": File too large"},
    {"FullDiskTiffOneAtATime", {"render", "-q", "--frames", "0-1", "--frames-at-once", "1", "-o", "@/out/f_%04d.tif"}, 40000, "frame 0: cannot write \"@/out/f_0000.tif\": "},
    {"TruncatedPng", {"render", "@/cut.png", "--frame", "0", "-o", "@/out/f_%04d.png"}, std::nullopt, "cannot read input \"@/cut.png\": "},
    {"PngWithADamagedImageChunk", {"render", "@/damaged.png", "--frame", "0", "-o", "@/out/f_%04d.png"}, std::nullopt, "cannot read input \"@/damaged.png\": "},
    {"TruncatedTiff", {"render", "@/cut.tif", "--frame", "0", "-o", "@/out/f_%04d.png"}, std::nullopt, "cannot read input \"@/cut.tif\": "},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, RenderFileFault, ::testing::ValuesIn(kFileFaults),
                         [](const ::testing::TestParamInfo<FileFault>& param_info) {
                           return std::string(param_info.param.what);
                         });

// Frame 3's name is taken by a folder, so only its rename fails, while the frames after it are
// rendering and earlier ones are being written: the run names frame 3, whatever the timing, and
// leaves the frames before it, and any after it, whole.
TEST(RenderWriteFault, AFrameThatCannotTakeItsNameEndsTheRunNamingItWhileOthersRender) {
  ScratchFolder folder;
  fs::create_directories(folder / "out/f_0003.png");
  const ProcessResult run = RunPlinket({"render", "-q", "--frames", "0-11", "--frames-at-once", "3",
                                        "-o", folder / "out/f_%04d.png"});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(run.err, "plinket: frame 3: cannot write \"" + folder / "out/f_0003.png" +
                         "\": Is a directory\n");
  EXPECT_TRUE(fs::is_directory(folder / "out/f_0003.png"));
  const std::vector<std::string> files = folder.Files();
  for (const char* before : {"out/f_0000.png", "out/f_0001.png", "out/f_0002.png"}) {
    EXPECT_NE(std::find(files.begin(), files.end(), before), files.end()) << before;
  }
  ExpectOnlyWholeFrames(folder.path());
}

// Every frame of a sequence goes into a layer of one depth and one set of channels: a frame that
// changes either stops the run at that frame, naming what changed, and leaves the frames before
// it whole.
TEST(RenderSequenceFault, AFrameUnlikeTheFirstSaysWhatDiffers) {
  struct Case {
    const char* what;
    OIIO::TypeDesc type;
    int channels;
    const char* message;
  };
  const Case cases[] = {
      {"Depth", OIIO::TypeDesc::UINT16, 4,
       "input \"@/seq_0001.png\" holds uint16 channels, unlike the sequence's first frame "
       "(uint8): a sequence keeps one depth"},
      {"Channels", OIIO::TypeDesc::UINT8, 3,
       "input \"@/seq_0001.png\" has 3 channels, unlike the sequence's first frame (4)"},
  };
  for (const Case& c : cases) {
    ScratchFolder inputs;
    ScratchFolder outputs;
    plinket::WriteFrameFile(PatternLayer(16, 12, plinket::PixelDepth::k8), inputs / "seq_0000.png");
    OIIO::ImageBuf second(OIIO::ImageSpec(16, 12, c.channels, c.type));
    OIIO::ImageBufAlgo::zero(second);
    ASSERT_TRUE(second.write(inputs / "seq_0001.png")) << second.geterror();
    const ProcessResult run = RunPlinket({"render", inputs / "seq_%04d.png", "--frames-at-once",
                                          "1", "-q", "-o", outputs / "out/f_%04d.png"});
    std::string message = c.message;
    message.replace(message.find('@'), 1, inputs.path());
    EXPECT_EQ(run.exit_code, 1) << c.what << ": " << run.err;
    EXPECT_EQ(run.err, "plinket: " + message + "\n") << c.what;
    ExpectOnlyWholeFrames(outputs.path());
  }
}

}  // namespace
}  // namespace plinket_testing
