// Files as a compositing pipeline uses them, end to end: with "Longevity (sec)" 0 (the copy
// path) a frame equals its input within the format's precision, with its channels, colour
// space tag, windows and metadata; colour goes through the image library's conversions into
// and out of the working space (also with an OpenColorIO configuration of the test's own);
// channels are taken and written by name; data type and compression are the user's to choose.
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/strutil.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "renderer/child_process.h"
#include "renderer/plinket_process.h"

namespace plinket_testing {
namespace {

const std::string kCopy = "Longevity (sec)=0";
const std::string kOcioConfig =
    std::string(PLINKET_SOURCE_DIR) + "/tests/renderer/data/two_spaces.ocio";

// A small image whose values differ for every pixel and channel, in the given channels and
// type, with a piece of metadata; for EXR also a data window inside a larger display window.
OIIO::ImageBuf MakeInput(const std::vector<std::string>& channels, OIIO::TypeDesc type,
                         bool exr_windows) {
  // Filled as float, written as type.
  OIIO::ImageSpec header(24, 16, static_cast<int>(channels.size()), OIIO::TypeDesc::FLOAT);
  header.channelnames = channels;
  header.alpha_channel = -1;
  for (std::size_t c = 0; c < channels.size(); ++c) {
    if (channels[c] == "A") {
      header.alpha_channel = static_cast<int>(c);
    }
  }
  if (exr_windows) {
    header.x = 3;
    header.y = 2;
    header.full_x = 0;
    header.full_y = 0;
    header.full_width = 32;
    header.full_height = 20;
  }
  header.attribute("Artist", "the test");
  // Tagged as the library's readers tag files of the type.
  const bool floating = type == OIIO::TypeDesc::HALF || type == OIIO::TypeDesc::FLOAT;
  header.attribute("oiio:ColorSpace", floating ? "linear" : "sRGB");
  OIIO::ImageBuf image(header);
  for (OIIO::ImageBuf::Iterator<float> p(image); !p.done(); ++p) {
    for (int c = 0; c < header.nchannels; ++c) {
      const bool alpha = c == header.alpha_channel;
      // Opaque, so straight and premultiplied colour agree.
      p[c] = alpha ? 1.0f : static_cast<float>(((p.x() * 7 + p.y() * 3 + c * 11) % 23) / 22.0);
    }
  }
  OIIO::ImageBuf typed;
  typed.copy(image, type);
  return typed;
}

OIIO::ImageBuf Read(const std::string& path) {
  OIIO::ImageBuf image(path);
  EXPECT_TRUE(image.read(0, 0, true, OIIO::TypeDesc::FLOAT)) << image.geterror();
  return image;
}

float LargestDifference(const OIIO::ImageBuf& a, const OIIO::ImageBuf& b) {
  const OIIO::ImageBufAlgo::CompareResults result = OIIO::ImageBufAlgo::compare(a, b, 0, 0);
  return static_cast<float>(result.maxerror);
}

struct RoundTrip {
  const char* name;
  const char* extension;
  OIIO::TypeDesc type;
  std::vector<std::string> channels;
  std::vector<std::string> options;
  float tolerance;
};

void PrintTo(const RoundTrip& c, std::ostream* os) {
  *os << c.name;
}

class RenderRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RenderRoundTrip, TheCopyPathGivesTheInputBackWithItsChannelsTagWindowsAndMetadata) {
  const RoundTrip& c = GetParam();
  ScratchFolder folder;
  const bool exr = std::string(c.extension) == ".exr";
  const std::string input = folder / (std::string("in") + c.extension);
  ASSERT_TRUE(MakeInput(c.channels, c.type, exr).write(input));
  const std::string output = folder / (std::string("out") + c.extension);
  std::vector<std::string> arguments = {"render", input, "--frame", "0",      "--set",
                                        kCopy,    "-o",  output,    "--quiet"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  const ProcessResult run = RunPlinket(arguments);
  ASSERT_EQ(run.exit_code, 0) << run.err;

  OIIO::ImageBuf in = Read(input);
  const OIIO::ImageBuf out = Read(output);
  if (std::string(c.extension) == ".jpg") {
    // The input as it reads back, encoded once more at plinket's quality.
    OIIO::ImageBuf again = in;
    again.specmod().attribute("compression", "jpeg:95");
    ASSERT_TRUE(again.write(folder / "again.jpg"));
    in = Read(folder / "again.jpg");
  }
  EXPECT_EQ(out.spec().channelnames, in.spec().channelnames);
  EXPECT_EQ(out.nativespec().format, in.nativespec().format);
  EXPECT_EQ(out.roi(), in.roi());
  EXPECT_EQ(out.roi_full(), in.roi_full());
  EXPECT_EQ(out.spec().get_string_attribute("Artist"), "the test");
  EXPECT_EQ(out.spec().get_string_attribute("oiio:ColorSpace"),
            in.spec().get_string_attribute("oiio:ColorSpace"));
  EXPECT_NE(out.spec().get_string_attribute("Software").find("Plinket "), std::string::npos);
  EXPECT_LE(LargestDifference(in, out), c.tolerance);
}

const std::vector<std::string> kRgb = {"R", "G", "B"};
const std::vector<std::string> kRgba = {"R", "G", "B", "A"};
// One level of the format, a little over for the float arithmetic in between; 16-bit files go
// through the layers' 0..32768 and so may move by one level of 65535.
constexpr float kLevel8 = 1.01f / 255;
constexpr float kLevel16 = 1.01f / 65535;

const RoundTrip kRoundTrips[] = {
    {"Png8", ".png", OIIO::TypeDesc::UINT8, kRgb, {}, 0},
    {"Png8WithAlpha", ".png", OIIO::TypeDesc::UINT8, kRgba, {}, 0},
    {"Png16", ".png", OIIO::TypeDesc::UINT16, kRgb, {}, kLevel16},
    {"Tiff8", ".tif", OIIO::TypeDesc::UINT8, kRgba, {}, 0},
    {"Tiff16", ".tif", OIIO::TypeDesc::UINT16, kRgb, {}, kLevel16},
    {"TiffFloat", ".tif", OIIO::TypeDesc::FLOAT, kRgb, {}, 0},
    {"ExrHalf", ".exr", OIIO::TypeDesc::HALF, kRgba, {"--data-type", "half"}, 0},
    {"ExrFloat", ".exr", OIIO::TypeDesc::FLOAT, kRgb, {}, 0},
    // JPEG encodes again what it decoded: its own loss, compared below with the library's own
    // encoding of the input.
    {"Jpeg", ".jpg", OIIO::TypeDesc::UINT8, kRgb, {}, 3 * kLevel8},
    {"Targa", ".tga", OIIO::TypeDesc::UINT8, kRgba, {}, 0},
    {"EightBitLayerOfA16BitPng",
     ".png",
     OIIO::TypeDesc::UINT16,
     kRgb,
     {"--depth", "8", "--data-type", "uint16"},
     0.5f / 255 + kLevel16},
    {"FloatLayerOfAn8BitTiff",
     ".tif",
     OIIO::TypeDesc::UINT8,
     kRgb,
     {"--depth", "32", "--data-type", "uint8"},
     0},
};

INSTANTIATE_TEST_SUITE_P(Formats, RenderRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTrip>& param_info) {
                           return std::string(param_info.param.name);
                         });

// A linear ramp, as a compositor's EXR holds it.
std::string WriteLinearRamp(const ScratchFolder& folder) {
  OIIO::ImageSpec header(256, 2, 3, OIIO::TypeDesc::FLOAT);
  OIIO::ImageBuf ramp(header);
  for (OIIO::ImageBuf::Iterator<float> p(ramp); !p.done(); ++p) {
    for (int c = 0; c < 3; ++c) {
      p[c] = static_cast<float>(p.x()) / 255.0f;
    }
  }
  const std::string path = folder / "ramp.exr";
  EXPECT_TRUE(ramp.write(path));
  return path;
}

TEST(RenderColour, ALinearExrToPngMatchesTheLibrarysOwnConversionWithinOneLevel) {
  ScratchFolder folder;
  const std::string ramp = WriteLinearRamp(folder);
  const ProcessResult run = RunPlinket({"render", ramp, "--frame", "0", "--set", kCopy,
                                        "--data-type", "uint8", "-o", folder / "out.png", "-q"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const plinket::ChildResult reference =
      plinket::RunChild({"oiiotool", ramp, "--colorconvert", "linear", "sRGB", "-d", "uint8", "-o",
                         folder / "reference.png"});
  ASSERT_TRUE(reference.found) << "oiiotool is not installed (scripts/install-deps.sh)";
  ASSERT_EQ(reference.exit_code, 0) << reference.err;
  const OIIO::ImageBuf out = Read(folder / "out.png");
  EXPECT_EQ(out.spec().get_string_attribute("oiio:ColorSpace"), "sRGB");
  EXPECT_LE(LargestDifference(out, Read(folder / "reference.png")), kLevel8);
  // Far from the linear values themselves: the mid-grey of the ramp is lifted.
  float middle[3];
  out.getpixel(64, 0, middle);
  EXPECT_GT(middle[0], 0.5f);
}

TEST(RenderColour, AnSrgbPngWrittenToExrIsConvertedAndTaggedLinear) {
  ScratchFolder folder;
  ASSERT_TRUE(MakeInput(kRgb, OIIO::TypeDesc::UINT8, false).write(folder / "in.png"));
  const ProcessResult run = RunPlinket({"render", folder / "in.png", "--frame", "0", "--set", kCopy,
                                        "-o", folder / "out.exr", "-q"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const OIIO::ImageBuf out = Read(folder / "out.exr");
  EXPECT_TRUE(OIIO::Strutil::iequals(out.spec().get_string_attribute("oiio:ColorSpace"), "linear"))
      << out.spec().get_string_attribute("oiio:ColorSpace");
  OIIO::ImageBuf expected;
  ASSERT_TRUE(
      OIIO::ImageBufAlgo::colorconvert(expected, Read(folder / "in.png"), "sRGB", "linear"));
  // Half precision, and the 8-bit values in between.
  EXPECT_LE(LargestDifference(out, expected), 2e-3f);
}

TEST(RenderColour, AWorkingSpaceOfAnOpenColorIoConfigurationAndNamesItDoesNotKnow) {
  ScratchFolder folder;
  const std::string ramp = WriteLinearRamp(folder);
  ProcessOptions ocio;
  ocio.environment = {"OCIO=" + kOcioConfig};
  const ProcessResult run =
      RunPlinket({"render", ramp, "--frame", "0", "--set", kCopy, "--output-space", "gamma22",
                  "--data-type", "float", "-o", folder / "out.tif", "-q"},
                 ocio);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // A name of its own has no place in a TIFF file; the values show the conversion.
  const OIIO::ImageBuf out = Read(folder / "out.tif");
  float value[3];
  out.getpixel(64, 0, value);
  EXPECT_NEAR(value[0], std::pow(64.0f / 255.0f, 1 / 2.2f), 1e-4f);

  for (const auto& [option, environment, known] :
       {std::tuple{"--working-space", std::vector<std::string>{"OCIO=" + kOcioConfig},
                   "the known names: raw, lin, gamma22"},
        std::tuple{"--output-space", std::vector<std::string>{},
                   "the known names: linear, default, rgb, RGB, sRGB, Rec709"},
        std::tuple{"--input-space", std::vector<std::string>{}, "sRGB"}}) {
    ProcessOptions options;
    options.environment = environment;
    if (environment.empty()) {
      // The built-in set, whatever the machine's own $OCIO.
      options.environment = {"OCIO="};
    }
    const ProcessResult bad = RunPlinket(
        {"render", ramp, "--frame", "0", option, "Rec2020", "-o", folder / "bad.png"}, options);
    EXPECT_EQ(bad.exit_code, 2) << option;
    EXPECT_NE(bad.err.find(std::string(option) + " \"Rec2020\" is not a colour space"),
              std::string::npos)
        << bad.err;
    EXPECT_NE(bad.err.find(known), std::string::npos) << bad.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "bad.png"));
  }
}

TEST(RenderChannels, AnRgbAndDepthExrKeepsItsDepthAndIsOpaque) {
  ScratchFolder folder;
  ASSERT_TRUE(
      MakeInput({"R", "G", "B", "Z"}, OIIO::TypeDesc::FLOAT, false).write(folder / "in.exr"));
  // The effect at work, not the copy path: the rain changes colour, never depth.
  const ProcessResult run = RunPlinket({"render", folder / "in.exr", "--frame", "20", "--set",
                                        "Drip Rate=5", "-o", folder / "out.exr", "-q"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const OIIO::ImageBuf in = Read(folder / "in.exr");
  const OIIO::ImageBuf out = Read(folder / "out.exr");
  ASSERT_EQ(out.spec().channelnames, (std::vector<std::string>{"R", "G", "B", "Z"}));
  OIIO::ImageBuf in_depth = OIIO::ImageBufAlgo::channels(in, 1, {3});
  OIIO::ImageBuf out_depth = OIIO::ImageBufAlgo::channels(out, 1, {3});
  EXPECT_EQ(LargestDifference(in_depth, out_depth), 0.0f);
  // With alpha asked for, it is full everywhere: the input had none.
  const ProcessResult with_alpha =
      RunPlinket({"render", folder / "in.exr", "--frame", "20", "--set", "Drip Rate=5",
                  "--output-channels", "R,G,B,A,Z", "-o", folder / "alpha.exr", "-q"});
  ASSERT_EQ(with_alpha.exit_code, 0) << with_alpha.err;
  const OIIO::ImageBuf alpha = OIIO::ImageBufAlgo::channels(Read(folder / "alpha.exr"), 1, {3});
  const auto stats = OIIO::ImageBufAlgo::computePixelStats(alpha);
  EXPECT_EQ(stats.min[0], 1.0f);
}

TEST(RenderChannels, AGreyPngRendersToAGreyPng) {
  ScratchFolder folder;
  ASSERT_TRUE(MakeInput({"Y"}, OIIO::TypeDesc::UINT8, false).write(folder / "in.png"));
  const ProcessResult run = RunPlinket({"render", folder / "in.png", "--frame", "0", "--set", kCopy,
                                        "-o", folder / "out.png", "-q"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const OIIO::ImageBuf out = Read(folder / "out.png");
  EXPECT_EQ(out.spec().nchannels, 1);
  EXPECT_EQ(LargestDifference(out, Read(folder / "in.png")), 0.0f);
}

struct FileOptionCase {
  const char* name;
  std::vector<std::string> options;
  const char* extension;
  int exit_code;
  // exit 0: an attribute of the written file and its value; else: words of the one line.
  const char* attribute;
  const char* value;
};

void PrintTo(const FileOptionCase& c, std::ostream* os) {
  *os << c.name;
}

class RenderFileOption : public ::testing::TestWithParam<FileOptionCase> {};

TEST_P(RenderFileOption, IsWrittenOrRefusedInOneLine) {
  const FileOptionCase& c = GetParam();
  ScratchFolder folder;
  ASSERT_TRUE(MakeInput(kRgba, OIIO::TypeDesc::UINT8, false).write(folder / "in.png"));
  const std::string output = folder / (std::string("out") + c.extension);
  std::vector<std::string> arguments = {"render", folder / "in.png", "--frame", "0", "-o", output,
                                        "-q"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  const ProcessResult run = RunPlinket(arguments);
  ASSERT_EQ(run.exit_code, c.exit_code) << run.err;
  if (c.exit_code != 0) {
    EXPECT_NE(run.err.find(c.attribute), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(output));
    return;
  }
  const OIIO::ImageBuf out = Read(output);
  const std::string attribute = c.attribute;
  const std::string value = attribute == "format" ? std::string(out.nativespec().format.c_str())
                            : attribute == "nchannels"
                                ? std::to_string(out.spec().nchannels)
                                : std::string(out.spec().get_string_attribute(attribute));
  EXPECT_EQ(value, c.value) << run.err;
}

const FileOptionCase kFileOptions[] = {
    {"ExrHalfByDefaultFor8Bit", {}, ".exr", 0, "format", "half"},
    {"ExrFloatAsked", {"--data-type", "float"}, ".exr", 0, "format", "float"},
    {"PngSixteenBitsAsked", {"--data-type", "uint16"}, ".png", 0, "format", "uint16"},
    {"ExrPiz", {"--compression", "piz"}, ".exr", 0, "compression", "piz"},
    {"ExrDwaaWithLevel", {"--compression", "dwaa:60"}, ".exr", 0, "compression", "dwaa"},
    {"TiffLzw", {"--compression", "lzw"}, ".tif", 0, "compression", "lzw"},
    {"JpegDropsAlpha", {}, ".jpg", 0, "nchannels", "3"},
    {"AnyWritableFormat", {}, ".dpx", 0, "nchannels", "4"},
    {"OnlyColourChannels", {"--output-channels", "R,G,B"}, ".png", 0, "nchannels", "3"},
    {"UnknownDataType",
     {"--data-type", "int7"},
     ".png",
     2,
     "--data-type \"int7\" is not one of",
     ""},
    {"CompressionTheFormatLacks", {"--compression", "piz"}, ".png", 2, ".png files take zip", ""},
    {"QualityOutOfRange", {"--compression", "jpeg:300"}, ".jpg", 2, "must lie in 1 to 100", ""},
    {"UnknownOutputChannel",
     {"--output-channels", "R,G,Q"},
     ".png",
     2,
     "no channel \"Q\"; the channels are R, G, B, A, Y",
     ""},
    {"UnknownInputChannel",
     {"--channels", "diffuse.R,diffuse.G,diffuse.B"},
     ".png",
     1,
     "the input has no channel \"diffuse.R\" (its channels: R, G, B, A)",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, RenderFileOption, ::testing::ValuesIn(kFileOptions),
                         [](const ::testing::TestParamInfo<FileOptionCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace plinket_testing
