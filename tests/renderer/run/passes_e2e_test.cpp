// The rain's passes end to end: plinket render --passes height,normal writes EXR frames whose
// named float channels, read back with the image library, hold the very height field the
// effect rendered that frame from (caught as the effect gives it back to the host of a render
// made in code) and its normal, beside colour channels that are those of a frame without
// passes; --drops writes the drops the effect handed out; a format without channel names is
// refused in one line before anything is rendered.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "renderer/image_io/image_files.h"
#include "renderer/image_io/image_header.h"
#include "renderer/support/e2e_support.h"
#include "renderer/support/plinket_process.h"

namespace plinket_testing {
namespace {

using plinket::PixelDepth;

// The size of the pattern layer and of the reference host alike; the two renders can match only
// while both are built from the same pair.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The height fields the effect gives back to the host, as it left them.
class FieldCatcher final : public simhost::HostObserver {
 public:
  // Copies the pixels out during the call, so the test can compare them once the render is over.
  // Each world is taken as one 32-bit float a pixel, with no look at its format.
  void WorldGivenBack(const PF_EffectWorld& world) override {
    std::vector<float> heights;
    // Rows are stepped by rowbytes, not by width * 4, because a world's rows may carry padding
    // past their last pixel.
    for (A_long y = 0; y < world.height; ++y) {
      const auto* row = reinterpret_cast<const unsigned char*>(world.data) +
                        static_cast<std::ptrdiff_t>(y) * world.rowbytes;
      for (A_long x = 0; x < world.width; ++x) {
        float value;
        // memcpy reads the float without relying on the row's alignment or breaking the aliasing
        // rules.
        std::memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof value);
        heights.push_back(value);
      }
    }
    fields.push_back(std::move(heights));
  }
  std::vector<std::vector<float>> fields;
};

struct ExrChannels {
  OIIO::ImageSpec header;
  // Every channel read as float, pixel by pixel.
  std::vector<float> pixels;
  // Gives -1 for a name the file lacks, and At does not check its channel, so the channel names
  // have to be asserted before the two are used together.
  int Index(const std::string& name) const {
    for (int c = 0; c < header.nchannels; ++c) {
      if (header.channelnames[static_cast<std::size_t>(c)] == name) {
        return c;
      }
    }
    return -1;
  }
  float At(int x, int y, int channel) const {
    // Channels are interleaved: in a frame 64 wide with 8 channels, channel 4 of pixel (3, 2) is
    // at (2 * 64 + 3) * 8 + 4 = 1052.
    return pixels[(static_cast<std::size_t>(y) * header.width + x) * header.nchannels + channel];
  }
};

// ASSERT_ macros need a function that returns void, so a file that does not open is recorded as a
// failure and comes back with an empty header; the caller's check of the width then ends the test.
ExrChannels ReadExr(const std::string& path) {
  ExrChannels file;
  auto input = OIIO::ImageInput::open(path);
  EXPECT_TRUE(input) << path << ": " << OIIO::geterror();
  if (!input) {
    return file;
  }
  file.header = plinket::HeaderOf(*input);
  // read_image writes straight into this buffer, so it must already hold every channel of every
  // pixel: 64 * 48 * 8 = 24576 floats for the full frame.
  file.pixels.resize(file.header.image_pixels() * file.header.nchannels);
  EXPECT_TRUE(
      input->read_image(0, 0, 0, file.header.nchannels, OIIO::TypeDesc::FLOAT, file.pixels.data()));
  return file;
}

// One render described twice, as command-line options and as a change to the request made in code.
// The two must ask for the same scale and region; width and height are those of the frame that
// results.
struct PassCase {
  const char* name;
  std::vector<std::string> options;
  // The same render made in code.
  std::function<void(simhost::RenderRequest&)> adjust;
  int width;
  int height;
};

void PrintTo(const PassCase& c, std::ostream* os) {
  *os << c.name;
}

class RenderPasses : public ::testing::TestWithParam<PassCase> {};

// Three renders meet here: plinket with passes, plinket without them, and the same frame 9
// rendered in code, which supplies the expected field, normal and drops.
TEST_P(RenderPasses, ExrHoldsTheEffectsFieldAndNormalAndTheDropsItHandedOut) {
  const PassCase& c = GetParam();
  ScratchFolder folder;
  const simhost::World layer = PatternLayer(kWidth, kHeight, PixelDepth::k8);
  const std::string input = folder / "in.png";
  plinket::WriteFrameFile(layer, input);
  // These two settings are repeated on the reference host below; a change to one place alone makes
  // the fields differ.
  const std::vector<std::string> rain = {"--set", "Drip Rate=5", "--set", "Longevity (sec)=0.5"};

  std::vector<std::string> with = {"render",   input,
                                   "--frames", "8-9",
                                   "--passes", "height,normal",
                                   "--drops",  folder / "drops.json",
                                   "-o",       folder / "out/f_%04d.exr"};
  with.insert(with.end(), rain.begin(), rain.end());
  with.insert(with.end(), c.options.begin(), c.options.end());
  const ProcessResult passes = RunPlinket(with);
  ASSERT_EQ(passes.exit_code, 0) << passes.err;
  std::vector<std::string> without = {"render",  input, "--frame",           "9",
                                      "--quiet", "-o",  folder / "plain.exr"};
  without.insert(without.end(), rain.begin(), rain.end());
  without.insert(without.end(), c.options.begin(), c.options.end());
  ASSERT_EQ(RunPlinket(without).exit_code, 0);

  ReferenceHost reference(kWidth, kHeight, PixelDepth::k8);
  reference.host->params().SetValue("Drip Rate", 5.0);
  reference.host->params().SetValue("Longevity (sec)", 0.5);
  const simhost::InputLayer in_code(layer.Clone());
  simhost::RenderRequest request;
  request.layer = &in_code;
  request.pixel_format = PF_PixelFormat_ARGB32;
  request.path = simhost::RenderPath::kSmart;
  // Frame 9 of the command line's 8-9, the frame all the pixel comparisons use; frame 8 is looked
  // at only as the first entry of the drops file.
  request.time = 9;
  request.surface_pass = true;
  request.drop_list = true;
  // The Full case leaves adjust empty, and calling an empty std::function throws.
  if (c.adjust) {
    c.adjust(request);
  }
  FieldCatcher catcher;
  reference.host->observers().Attach(catcher);
  const simhost::RenderResult result = simhost::RenderFrame(*reference.host, request);
  // Detached before the first assertion on the result, since a failed ASSERT returns at once and
  // would leave the host pointing at a local observer.
  reference.host->observers().Detach(catcher);
  ASSERT_EQ(result.err, PF_Err_NONE);
  ASSERT_EQ(catcher.fields.size(), 1u);
  const std::vector<float>& field = catcher.fields[0];

  const ExrChannels frame = ReadExr(folder / "out/f_0009.exr");
  // The sizes are settled before the loops, which index both the field and the frame without
  // bounds checks.
  ASSERT_EQ(frame.header.width, c.width);
  ASSERT_EQ(frame.header.height, c.height);
  ASSERT_EQ(field.size(), static_cast<std::size_t>(c.width * c.height));
  // The order matters as well as the names: the colour channels are later compared by index, 0 to
  // 3, and the passes are taken to be 4 to 7.
  const std::vector<std::string> names = {"R",           "G",        "B",        "A",
                                          "rain.height", "rain.N.X", "rain.N.Y", "rain.N.Z"};
  ASSERT_EQ(frame.header.channelnames, names);
  for (int pass = 4; pass < 8; ++pass) {
    EXPECT_EQ(frame.header.channelformat(pass), OIIO::TypeDesc::FLOAT) << names[pass];
  }
  int rippled = 0;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const float height = field[static_cast<std::size_t>(y * c.width + x)];
      // Compared as bits, which is stricter than ==: 0.0 and -0.0 differ, and a NaN matches the
      // same NaN.
      ASSERT_EQ(std::bit_cast<std::uint32_t>(frame.At(x, y, frame.Index("rain.height"))),
                std::bit_cast<std::uint32_t>(height))
          << x << "," << y;
      rippled += height != 0.0f ? 1 : 0;
      const PF_PixelFloat& normal = result.surface->At<PF_PixelFloat>(x, y);
      ASSERT_EQ(frame.At(x, y, frame.Index("rain.N.X")), normal.red);
      ASSERT_EQ(frame.At(x, y, frame.Index("rain.N.Y")), normal.green);
      ASSERT_EQ(frame.At(x, y, frame.Index("rain.N.Z")), normal.blue);
    }
  }
  // Keeps a flat field from passing for a match: more than 768 of the full frame's 3072 pixels
  // must be non-zero, or 70 of the region's 280.
  EXPECT_GT(rippled, c.width * c.height / 4);

  // The passes only add channels: the frame's own are those of a frame without them.
  const ExrChannels plain = ReadExr(folder / "plain.exr");
  ASSERT_EQ(plain.header.nchannels, 4);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      for (int channel = 0; channel < 4; ++channel) {
        ASSERT_EQ(frame.At(x, y, channel), plain.At(x, y, channel));
      }
    }
  }

  // The drops of both frames, those of frame 9 as the effect handed them out, doubles exact.
  std::ifstream drops_file(folder / "drops.json");
  const nlohmann::json drops = nlohmann::json::parse(drops_file);
  EXPECT_EQ(drops["fps"], "30");
  ASSERT_EQ(drops["frames"].size(), 2u);
  EXPECT_EQ(drops["frames"][0]["frame"], 8);
  const nlohmann::json& ninth = drops["frames"][1];
  EXPECT_EQ(ninth["frame"], 9);
  // The counts must agree first, because indexing a const JSON array past its end is undefined;
  // the check for an empty list keeps the loop from passing with nothing compared.
  ASSERT_EQ(ninth["drops"].size(), result.drops.size());
  ASSERT_FALSE(result.drops.empty());
  for (std::size_t i = 0; i < result.drops.size(); ++i) {
    const nlohmann::json& drop = ninth["drops"][i];
    const PlinketRainDrop& handed = result.drops[i];
    EXPECT_EQ(drop["born"], handed.birth_time);
    EXPECT_EQ(drop["candidate"], handed.candidate);
    // Exact equality, so the JSON text must carry enough digits for each double to parse back to
    // the same value.
    EXPECT_EQ(drop["x"].get<double>(), handed.x);
    EXPECT_EQ(drop["y"].get<double>(), handed.y);
    EXPECT_EQ(drop["amplitude"].get<double>(), handed.amplitude);
    EXPECT_EQ(drop["radius"].get<double>(), handed.radius);
    EXPECT_EQ(drop["wave_factor"].get<double>(), handed.wave_factor);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layers, RenderPasses,
    ::testing::Values(PassCase{"Full", {}, {}, kWidth, kHeight},
                      PassCase{"HalfRegion",
                               {"--resolution", "half", "--region", "4,2,20,14"},
                               [](simhost::RenderRequest& request) {
                                 request.downsample_x = PF_RationalScale{1, 2};
                                 request.downsample_y = PF_RationalScale{1, 2};
                                 // The option gives a corner and a size, PF_LRect its edges: 4 +
                                 // 20 = 24 and 2 + 14 = 16. The region counts in pixels of the
                                 // halved 32 x 24 layer, so the frame is 20 x 14.
                                 request.region = PF_LRect{4, 2, 24, 16};
                               },
                               20,
                               14}),
    [](const ::testing::TestParamInfo<PassCase>& param_info) { return param_info.param.name; });

TEST(RenderPassesRefused, AFormatWithoutChannelNamesOrAnUnknownPassInOneLineBeforeAnyFrame) {
  struct Case {
    std::vector<std::string> options;
    std::string message;
  };
  const Case cases[] = {
      {{"--passes", "height", "-o", "out/f_%04d.png"},
       "plinket: --passes: png files keep no channel names; write the frames as .exr\n"},
      {{"--passes", "normal", "-o", "out/f_%04d.tif"},
       "plinket: --passes: tiff files keep no channel names; write the frames as .exr\n"},
      {{"--passes", "height,depth", "-o", "out/f_%04d.exr"},
       "plinket: --passes: no pass \"depth\"; the passes are height and normal\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    std::vector<std::string> arguments = {"render", "--frames", "0-2"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    // Run inside the scratch folder because the output paths are relative; a frame written by
    // mistake would land there and show in the listing, which starts empty.
    const ProcessResult result = RunPlinket(arguments, ProcessOptions::In(folder.path()));
    EXPECT_EQ(result.exit_code, 2);
    // The whole of the error output is compared, so a second line or a stray warning fails too.
    EXPECT_EQ(result.err, c.message);
    EXPECT_TRUE(folder.Files().empty());
  }
}

}  // namespace
}  // namespace plinket_testing
