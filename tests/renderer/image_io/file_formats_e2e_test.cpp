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

#include "renderer/base/child_process.h"
#include "renderer/image_io/image_header.h"
#include "renderer/support/e2e_support.h"
#include "renderer/support/plinket_process.h"

namespace plinket_testing {
namespace {

using plinket::ReadHeader;

const std::string kCopy = "Longevity (sec)=0";
const std::string kOcioConfig =
    std::string(PLINKET_SOURCE_DIR) + "/tests/renderer/image_io/data/two_spaces.ocio";

// What a test input carries beyond its pixels: a standard attribute and one of a studio's own.
const char* const kArtist = "the test";
const char* const kCustomName = "studio:shot";
const char* const kCustomValue = "rain_0010";

// A small image whose values differ for every pixel and channel, in the given channels and
// type, with metadata; alpha, where there is one, takes every value from 0 to 1 (colour
// premultiplied by it, as the library holds it). For EXR also a data window inside a larger
// display window.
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
  header.attribute("Artist", kArtist);
  header.attribute(kCustomName, kCustomValue);
  // Tagged as the library's readers tag files of the type.
  const bool floating = type == OIIO::TypeDesc::HALF || type == OIIO::TypeDesc::FLOAT;
  header.attribute("oiio:ColorSpace", floating ? "linear" : "sRGB");
  OIIO::ImageBuf image(header);
  for (OIIO::ImageBuf::Iterator<float> p(image); !p.done(); ++p) {
    const float alpha =
        header.alpha_channel < 0 ? 1.0f : static_cast<float>((p.x() * 5 + p.y() * 3) % 17) / 16;
    for (int c = 0; c < header.nchannels; ++c) {
      const float value = static_cast<float>(((p.x() * 7 + p.y() * 3 + c * 11) % 23) / 22.0);
      p[c] = c == header.alpha_channel ? alpha : channels[c] == "Z" ? 10 * value : value * alpha;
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
  const char* depth;
  const char* extension;
  // The input file's type, and the one asked for the frame.
  OIIO::TypeDesc type;
  std::vector<std::string> channels;
  // The colour space tag as the format carries it; "" for none.
  const char* tag;
  // Whether the format carries a studio's own attribute, and data and display windows.
  bool custom;
  bool windows;
  float tolerance;
};

void PrintTo(const RoundTrip& c, std::ostream* os) {
  *os << c.name;
}

class RenderRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RenderRoundTrip, TheCopyPathGivesTheInputBackWithItsChannelsTagWindowsAndMetadata) {
  const RoundTrip& c = GetParam();
  ScratchFolder folder;
  const std::string input = folder / (std::string("in") + c.extension);
  ASSERT_TRUE(MakeInput(c.channels, c.type, c.windows).write(input));
  const std::string output = folder / (std::string("out") + c.extension);
  const ProcessResult run =
      RunPlinket({"render", input, "--frame", "0", "--set", kCopy, "--depth", c.depth,
                  "--data-type", c.type.c_str(), "-o", output, "--quiet"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::string read_back = input;
  if (std::string(c.extension) == ".jpg") {
    // The input as it reads back, encoded once more at plinket's quality.
    OIIO::ImageSpec again_header = ReadHeader(input);
    again_header.attribute("compression", "jpeg:95");
    OIIO::ImageBuf again(again_header);
    again.copy_pixels(Read(input));
    read_back = folder / "again.jpg";
    ASSERT_TRUE(again.write(read_back));
  }
  const OIIO::ImageBuf in = Read(read_back);
  const OIIO::ImageBuf out = Read(output);
  const OIIO::ImageSpec in_header = ReadHeader(read_back);
  const OIIO::ImageSpec out_header = ReadHeader(output);
  // What the format holds of the input, as the table says.
  EXPECT_EQ(in_header.nchannels, static_cast<int>(c.channels.size()));
  EXPECT_EQ(in_header.get_string_attribute("oiio:ColorSpace"), c.tag);
  EXPECT_EQ(in_header.get_string_attribute(kCustomName) == kCustomValue, c.custom);
  EXPECT_EQ(in.roi() != in.roi_full(), c.windows);

  EXPECT_EQ(out_header.channelnames, in_header.channelnames);
  EXPECT_EQ(out_header.alpha_channel, in_header.alpha_channel);
  EXPECT_EQ(out_header.format, in_header.format);
  EXPECT_EQ(out.roi(), in.roi());
  EXPECT_EQ(out.roi_full(), in.roi_full());
  EXPECT_EQ(out_header.get_string_attribute("oiio:ColorSpace"), c.tag);
  EXPECT_EQ(out_header.get_string_attribute("Artist"), kArtist);
  EXPECT_EQ(out_header.get_string_attribute(kCustomName), c.custom ? kCustomValue : "");
  EXPECT_NE(out_header.get_string_attribute("Software").find("Plinket "), std::string::npos);
  EXPECT_LE(LargestDifference(in, out), c.tolerance);
}

const std::vector<std::string> kRgb = {"R", "G", "B"};
const std::vector<std::string> kRgba = {"R", "G", "B", "A"};
const std::vector<std::string> kRgbaZ = {"R", "G", "B", "A", "Z"};
const std::vector<std::string> kGrey = {"Y"};
const std::vector<std::string> kGreyAlpha = {"Y", "A"};
using Type = OIIO::TypeDesc;
// Tolerances, each a little over for the float arithmetic in between. A layer of fewer bits
// than the file holds its values to half a level of its own: of 255 at 8 bits, one level of
// 65535 at 16 (0..32768). Formats that store straight colour (PNG, Targa) may move a partly
// transparent pixel's premultiplied colour by one level of the file, in the library's
// conversions from and to premultiplied colour.
constexpr float kHalfLevel8 = 0.505f / 255;
constexpr float kLevel8 = 1.01f / 255;
constexpr float kLevel16 = 1.01f / 65535;
// A 16-bit file of a straight-alpha format through a 16-bit layer: the layer's level and the
// alpha's.
constexpr float kLevels16 = 2 * kLevel16;

// Every layer depth through every format, the file's type asked for the frame. What a format
// cannot hold is in the table: JPEG has no alpha and no extra channels; TIFF keeps an extra
// channel but not its name (it reads back as "channel4"), and has a colour space tag only for
// 8 and 16 bits; Targa has no tag; only PNG and EXR keep a studio's own attribute; only EXR
// has data and display windows. JPEG encodes again what it decoded: it is compared with the
// library's own encoding of the input at plinket's quality.
// clang-format off
const RoundTrip kRoundTrips[] = {
    // name            depth  extension type         channels    tag       custom windows tolerance
    {"Png8",           "8",  ".png", Type::UINT8,  kRgba,      "sRGB",   true,  false, kLevel8},
    {"Tiff8",          "8",  ".tif", Type::UINT8,  kRgbaZ,     "sRGB",   false, false, 0},
    {"ExrHalf8",       "8",  ".exr", Type::HALF,   kRgbaZ,     "Linear", true,  true,  kHalfLevel8},
    {"ExrFloat8",      "8",  ".exr", Type::FLOAT,  kRgbaZ,     "Linear", true,  true,  kHalfLevel8},
    {"Jpeg8",          "8",  ".jpg", Type::UINT8,  kRgb,       "sRGB",   false, false, 0},
    {"Targa8",         "8",  ".tga", Type::UINT8,  kRgba,      "",       false, false, kLevel8},
    {"Png16",          "16", ".png", Type::UINT16, kRgba,      "sRGB",   true,  false, kLevels16},
    {"Tiff16",         "16", ".tif", Type::UINT16, kRgbaZ,     "sRGB",   false, false, kLevel16},
    {"ExrHalf16",      "16", ".exr", Type::HALF,   kRgbaZ,     "Linear", true,  true,  kLevel16},
    {"ExrFloat16",     "16", ".exr", Type::FLOAT,  kRgbaZ,     "Linear", true,  true,  kLevel16},
    {"Jpeg16",         "16", ".jpg", Type::UINT8,  kRgb,       "sRGB",   false, false, 0},
    {"Targa16",        "16", ".tga", Type::UINT8,  kRgba,      "",       false, false, kLevel8},
    {"Png32",          "32", ".png", Type::UINT16, kRgba,      "sRGB",   true,  false, kLevel16},
    {"Tiff32",         "32", ".tif", Type::FLOAT,  kRgbaZ,     "",       false, false, 0},
    {"ExrHalf32",      "32", ".exr", Type::HALF,   kRgbaZ,     "Linear", true,  true,  0},
    {"ExrFloat32",     "32", ".exr", Type::FLOAT,  kRgbaZ,     "Linear", true,  true,  0},
    {"Jpeg32",         "32", ".jpg", Type::UINT8,  kRgb,       "sRGB",   false, false, 0},
    {"Targa32",        "32", ".tga", Type::UINT8,  kRgba,      "",       false, false, kLevel8},
    // RGB and grey stay as they are; a layer of another depth than the file's.
    {"RgbPng8",        "8",  ".png", Type::UINT8,  kRgb,       "sRGB",   true,  false, 0},
    {"GreyAlphaPng16", "16", ".png", Type::UINT16, kGreyAlpha, "sRGB",   true,  false, kLevels16},
    {"GreyExrHalf",    "32", ".exr", Type::HALF,   kGrey,      "Linear", true,  true,  0},
    {"Png16In8Bits",   "8",  ".png", Type::UINT16, kRgb,       "sRGB",   true,  false, kHalfLevel8},
    {"Tiff8InFloat",   "32", ".tif", Type::UINT8,  kRgb,       "sRGB",   false, false, 0},
};
// clang-format on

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
  EXPECT_EQ(ReadHeader(folder / "out.png").get_string_attribute("oiio:ColorSpace"), "sRGB");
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
  const std::string tag = ReadHeader(folder / "out.exr").get_string_attribute("oiio:ColorSpace");
  EXPECT_TRUE(OIIO::Strutil::iequals(tag, "linear")) << tag;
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
  ASSERT_EQ(ReadHeader(folder / "out.exr").channelnames,
            (std::vector<std::string>{"R", "G", "B", "Z"}));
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
  EXPECT_EQ(ReadHeader(folder / "out.png").nchannels, 1);
  EXPECT_EQ(LargestDifference(out, Read(folder / "in.png")), 0.0f);
}

// A frame names the pixel aspect ratio it was rendered at and the command line that made it,
// without what does not change its pixels, so the same frame from runs split otherwise is the
// same bytes.
TEST(RenderMetadata, AFrameCarriesItsPixelAspectAndCommandLineWhateverTheRunsSplit) {
  ScratchFolder folder;
  ASSERT_TRUE(MakeInput(kRgba, OIIO::TypeDesc::UINT8, false).write(folder / "in.png"));
  const std::vector<std::string> render = {"render", folder / "in.png", "--par",
                                           "2",      "--set",           "Drip Rate=5"};
  std::vector<std::string> whole = render;
  whole.insert(whole.end(), {"--frames", "0-3", "--threads", "3", "-o", folder / "a_%d.png"});
  std::vector<std::string> alone = render;
  alone.insert(alone.end(), {"--frame", "2", "--threads", "1", "--frames-at-once", "1", "-q", "-o",
                             folder / "b_%d.png"});
  for (const auto& arguments : {whole, alone}) {
    const ProcessResult run = RunPlinket(arguments);
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  EXPECT_EQ(ReadBytes(folder / "a_2.png"), ReadBytes(folder / "b_2.png"));
  const OIIO::ImageSpec frame = ReadHeader(folder / "b_2.png");
  EXPECT_EQ(frame.get_float_attribute("PixelAspectRatio"), 2.0f);
  const std::string software = frame.get_string_attribute("Software");
  // The version every other place shows: the module's.
  EXPECT_EQ(software.rfind("Plinket 1.8.0 release, build 0 : ", 0), 0u) << software;
  EXPECT_NE(
      software.find(" : plinket render " + folder / "in.png" + " --par 2 --set 'Drip Rate=5'"),
      std::string::npos)
      << software;
}

// What a format cannot hold is named once a run, in one line each, and only when something is
// dropped: alpha in JPEG, extra channels in PNG.
TEST(RenderChannels, WhatTheFormatCannotHoldIsDroppedWithOneLineEach) {
  ScratchFolder folder;
  ASSERT_TRUE(MakeInput(kRgba, OIIO::TypeDesc::UINT8, false).write(folder / "rgba.png"));
  ASSERT_TRUE(MakeInput(kRgb, OIIO::TypeDesc::UINT8, false).write(folder / "rgb.png"));
  ASSERT_TRUE(MakeInput(kRgbaZ, OIIO::TypeDesc::HALF, false).write(folder / "rgbaz.exr"));
  ASSERT_TRUE(MakeInput(kGreyAlpha, OIIO::TypeDesc::UINT8, false).write(folder / "ya.png"));
  const std::string kNoAlpha =
      "plinket: note: jpeg files hold no alpha; the frames are written without it";
  const std::string kNoExtras =
      "plinket: note: the input's extra channels are not written: png files hold only colour "
      "and alpha";
  // clang-format off
  const struct {
    const char* input;
    const char* output;
    std::vector<std::string> notes;
  } kCases[] = {
      {"rgba.png",  "f_%d.jpg", {kNoAlpha}},
      {"rgbaz.exr", "f_%d.png", {kNoExtras}},
      {"rgb.png",   "f_%d.jpg", {}},
      {"rgba.png",  "f_%d.png", {}},
      {"rgbaz.exr", "f_%d.exr", {}},
      // The DPX writer takes 1, 3 or 4 channels and would stop the process on others.
      {"rgbaz.exr", "f_%d.dpx", {"plinket: note: the input's extra channels are not written: "
                                 "dpx files hold only colour and alpha"}},
      {"ya.png",    "f_%d.dpx", {"plinket: note: dpx files hold no grey with alpha; the frames "
                                 "are written as colour with alpha"}},
  };
  // clang-format on
  for (const auto& c : kCases) {
    const ProcessResult run = RunPlinket(
        {"render", folder / c.input, "--frames", "0-2", "--set", kCopy, "-o", folder / c.output});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> notes;
    for (const std::string& line : OIIO::Strutil::splits(run.err, "\n")) {
      if (line.find("note") != std::string::npos) {
        notes.push_back(line);
      }
    }
    EXPECT_EQ(notes, c.notes) << c.input << " to " << c.output << ":\n" << run.err;
  }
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
  const OIIO::ImageSpec header = ReadHeader(output);
  const std::string attribute = c.attribute;
  const std::string value = attribute == "format"      ? std::string(header.format.c_str())
                            : attribute == "nchannels" ? std::to_string(header.nchannels)
                            : attribute == "oiio:BitsPerSample"
                                ? std::to_string(header.get_int_attribute(attribute))
                                : std::string(header.get_string_attribute(attribute));
  EXPECT_EQ(value, c.value) << run.err;
}

// clang-format off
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
    {"TenBitDpxAsked", {"--data-type", "uint10"}, ".dpx", 0, "oiio:BitsPerSample", "10"},
    {"TwelveBitTiffAsked", {"--data-type", "uint12"}, ".tif", 0, "oiio:BitsPerSample", "12"},
    {"UnknownDataType", {"--data-type", "int7"}, ".png", 2, "--data-type \"int7\" is not one of", ""},
    {"TenBitsThePngLacks", {"--data-type", "uint10"}, ".png", 2, "--data-type uint10: .png files hold no 10-bit channels", ""},
    {"CompressionTheFormatLacks", {"--compression", "piz"}, ".png", 2, ".png files take zip", ""},
    {"QualityOutOfRange", {"--compression", "jpeg:300"}, ".jpg", 2, "must lie in 1 to 100", ""},
    {"UnknownOutputChannel", {"--output-channels", "R,G,Q"}, ".png", 2, "no channel \"Q\"; the channels are R, G, B, A, Y", ""},
    {"UnknownInputChannel", {"--channels", "diffuse.R,diffuse.G,diffuse.B"}, ".png", 1, "the input has no channel \"diffuse.R\" (its channels: R, G, B, A)", ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, RenderFileOption, ::testing::ValuesIn(kFileOptions),
                         [](const ::testing::TestParamInfo<FileOptionCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace plinket_testing
