// A compositor's plate, rained on, comes back as it went in: over the formats a compositing
// pipeline uses, the frame's header, read with the image library as `oiiotool --info -v` shows
// it (channel names, order and types, windows, tiles, compression, bit depth, pixel aspect
// ratio, frame rate, colour space and metadata), is the input's but for Software, which names
// the program that wrote it. Only the pixels differ. A plate whose data window is smaller than
// its display window goes through the copy path ("Longevity (sec)" 0), since rain carries colour
// past the data window and the frame's data window grows to hold it (frame_windows.h).
#include <gtest/gtest.h>

#include "renderer/support/plate_files.h"
#include "renderer/support/plinket_process.h"

namespace plinket_testing {
namespace {

using Type = OIIO::TypeDesc;

struct PlateTrip {
  const char* name;
  const char* extension;
  std::vector<Plate> parts;
  // Rained on at frame 20, or copied.
  bool rain = true;
  // Lines the format itself writes differently from what it was given, which no frame can
  // change (JPEG's IPTC copy of Software).
  std::vector<std::string> left_out = {};
};

void PrintTo(const PlateTrip& c, std::ostream* os) {
  *os << c.name;
}

Plate Beauty() {
  Plate plate;
  plate.channels = {"R", "G", "B", "A", "Z", "diffuse.R", "diffuse.G", "diffuse.B"};
  plate.types = {Type::HALF,  Type::HALF, Type::HALF, Type::HALF,
                 Type::FLOAT, Type::HALF, Type::HALF, Type::HALF};
  plate.timecode = true;
  return plate;
}

Plate With(Plate plate, const std::function<void(Plate&)>& change) {
  change(plate);
  return plate;
}

class PlateRoundTrip : public ::testing::TestWithParam<PlateTrip> {};

TEST_P(PlateRoundTrip, TheFramesHeaderIsTheInputsButForSoftware) {
  const PlateTrip& c = GetParam();
  ScratchFolder folder;
  const std::string input = folder / (std::string("plate.1001") + c.extension);
  WritePlate(input, c.parts);
  const std::string output = folder / (std::string("rain.1001") + c.extension);
  std::vector<std::string> arguments = {"render", input, "--frame", "1001", "-o", output, "-q"};
  if (!c.rain) {
    arguments.insert(arguments.end(), {"--set", "Longevity (sec)=0"});
  }
  const ProcessResult run = RunPlinket(arguments);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> left_out = {"Software"};
  left_out.insert(left_out.end(), c.left_out.begin(), c.left_out.end());
  EXPECT_EQ(InfoLines(output, left_out), InfoLines(input, left_out));
}

// clang-format off
const PlateTrip kPlateTrips[] = {
    {"ExrHalfPizTiled", ".exr", {With(Beauty(), [](Plate& p) { p.compression = "piz"; p.tile = 32; })}},
    {"ExrFloatZip", ".exr", {With(Beauty(), [](Plate& p) { p.types = {Type::FLOAT}; p.compression = "zip"; p.pixel_aspect = 2; p.rate = std::pair{25, 1}; })}},
    {"ExrDwaa", ".exr", {With(Beauty(), [](Plate& p) { p.compression = "dwaa:60"; p.rate = std::pair{24000, 1001}; })}},
    {"ExrInsetDataWindow", ".exr", {With(Beauty(), [](Plate& p) { p.compression = "piz"; p.x = 8; p.y = 6; p.full_width = 112; p.full_height = 80; })}, false},
    {"ExrTwoParts", ".exr", {With(Beauty(), [](Plate& p) { p.compression = "zip"; p.name = "beauty"; }),
                             With(Plate{}, [](Plate& p) { p.channels = {"Z"}; p.types = {Type::FLOAT}; p.name = "depth"; p.compression = "zip"; p.width = 40; p.height = 30; p.x = 8; p.y = 4; p.full_width = 96; p.full_height = 64; })}},
    {"Dpx10Bit", ".dpx", {With(Plate{}, [](Plate& p) { p.channels = {"R", "G", "B"}; p.types = {Type::UINT16}; p.bits = 10; p.attributes.push_back({"dpx:Transfer", "Printing density"}); })}},
    {"Tiff16Lzw", ".tif", {With(Plate{}, [](Plate& p) { p.types = {Type::UINT16}; p.compression = "lzw"; p.rate = std::nullopt; })}},
    {"Png8", ".png", {With(Plate{}, [](Plate& p) { p.types = {Type::UINT8}; })}},
    {"Png16", ".png", {With(Plate{}, [](Plate& p) { p.channels = {"R", "G", "B"}; p.types = {Type::UINT16}; })}},
    {"Jpeg", ".jpg", {With(Plate{}, [](Plate& p) { p.channels = {"R", "G", "B"}; p.types = {Type::UINT8}; p.rate = std::nullopt; })}, true, {"IPTC:OriginatingProgram"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Formats, PlateRoundTrip, ::testing::ValuesIn(kPlateTrips),
                         [](const ::testing::TestParamInfo<PlateTrip>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace plinket_testing
