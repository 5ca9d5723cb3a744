// What a compositor met rendering a plate, and the machine's limits, each a case: the channels
// keep their names and places; the pixel aspect ratio and the frame rate are the file's; the
// type, compression, tiles and bit depth follow the input; a proxy render keeps every channel
// and part; the layer is the display window; a colour configuration that cannot be read is
// said; and the threads stay within the CPUs the process may use.
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/strutil.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "renderer/image_io/image_header.h"
#include "renderer/support/plate_files.h"
#include "renderer/support/plinket_process.h"

namespace plinket_testing {
namespace {

using plinket::ReadHeader;
using Type = OIIO::TypeDesc;

const std::vector<std::string> kBeauty = {"R", "G", "B", "A", "Z"};
const std::vector<std::string> kDiffuse = {"diffuse.R", "diffuse.G", "diffuse.B"};

Plate Beauty() {
  Plate plate;
  plate.channels = {"R", "G", "B", "A", "Z", "diffuse.R", "diffuse.G", "diffuse.B"};
  plate.types = {Type::HALF,  Type::HALF, Type::HALF, Type::HALF,
                 Type::FLOAT, Type::HALF, Type::HALF, Type::HALF};
  return plate;
}

void Render(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "render");
  arguments.push_back("-q");
  const ProcessResult run = RunPlinket(arguments);
  ASSERT_EQ(run.exit_code, 0) << run.err;
}

// The same render once for each value of an option (none for ""), into NAME.exr each.
void RenderEach(const ScratchFolder& folder, const std::vector<std::string>& render,
                const std::string& option,
                const std::vector<std::pair<std::string, std::string>>& values_and_names) {
  for (const auto& [value, name] : values_and_names) {
    std::vector<std::string> arguments = render;
    if (!value.empty()) {
      arguments.insert(arguments.end(), {option, value});
    }
    arguments.insert(arguments.end(), {"-o", folder / (name + ".exr")});
    Render(arguments);
  }
}

OIIO::ImageBuf Read(const std::string& path, const std::vector<std::string>& channels = {},
                    int part = 0) {
  OIIO::ImageBuf image(path, part, 0);
  EXPECT_TRUE(image.read(part, 0, true, Type::FLOAT)) << path << ": " << image.geterror();
  if (channels.empty()) {
    return image;
  }
  std::vector<int> order;
  for (const std::string& name : channels) {
    order.push_back(image.nativespec().channelindex(name));
  }
  return OIIO::ImageBufAlgo::channels(image, static_cast<int>(order.size()), order);
}

// Over both data windows; outside one its pixels count as 0.
float LargestDifference(const OIIO::ImageBuf& a, const OIIO::ImageBuf& b) {
  return static_cast<float>(OIIO::ImageBufAlgo::compare(a, b, 0, 0).maxerror);
}

struct PlateFault {
  const char* name;
  std::function<void(const ScratchFolder&)> check;
};

void PrintTo(const PlateFault& c, std::ostream* os) {
  *os << c.name;
}

// --channels rains those channels and writes them back under their names, in their places
// between the beauty's, which pass through unchanged (they were renamed channel3..5).
void ChannelsKeepTheirNamesAndPlaces(const ScratchFolder& folder) {
  WritePlate(folder / "plate.exr", Beauty());
  Render({folder / "plate.exr", "--frame", "20", "--set", "Drip Rate=5", "--channels",
          "diffuse.R,diffuse.G,diffuse.B", "-o", folder / "out.exr"});
  EXPECT_EQ(ReadHeader(folder / "out.exr").channelnames, Beauty().channels);
  EXPECT_EQ(
      LargestDifference(Read(folder / "out.exr", kBeauty), Read(folder / "plate.exr", kBeauty)),
      0.0f);
  EXPECT_GT(
      LargestDifference(Read(folder / "out.exr", kDiffuse), Read(folder / "plate.exr", kDiffuse)),
      0.0f);
}

// A frame of pixel aspect ratio 2 renders as --par 2 does, and says 2 (it rendered square).
void ThePixelAspectRatioIsTheFiles(const ScratchFolder& folder) {
  Plate plate;
  plate.pixel_aspect = 2;
  WritePlate(folder / "plate.exr", plate);
  RenderEach(folder, {folder / "plate.exr", "--frame", "20", "--set", "Drip Rate=5"}, "--par",
             {{"", "file"}, {"2", "two"}, {"1", "one"}});
  EXPECT_EQ(ReadHeader(folder / "file.exr").get_float_attribute("PixelAspectRatio"), 2.0f);
  EXPECT_EQ(LargestDifference(Read(folder / "file.exr"), Read(folder / "two.exr")), 0.0f);
  EXPECT_GT(LargestDifference(Read(folder / "file.exr"), Read(folder / "one.exr")), 0.0f);
}

// A plate of FramesPerSecond 24/1 renders at 24 fps without --fps (it rendered at 30 and still
// said 24/1), and a frame says the rate it was rendered at.
void TheFrameRateIsTheFiles(const ScratchFolder& folder) {
  WritePlate(folder / "plate.exr", Plate{});
  RenderEach(folder, {folder / "plate.exr", "--frame", "20"}, "--fps",
             {{"", "file"}, {"24", "at24"}, {"30", "at30"}});
  const auto rate = [&](const char* name) {
    const OIIO::ImageSpec header = ReadHeader(folder / name);
    const OIIO::ParamValue* value = header.find_attribute("FramesPerSecond");
    if (value == nullptr || value->type() != OIIO::TypeRational) {
      return std::string("none");
    }
    const int* ratio = static_cast<const int*>(value->data());
    return std::to_string(ratio[0]) + "/" + std::to_string(ratio[1]);
  };
  EXPECT_EQ(LargestDifference(Read(folder / "file.exr"), Read(folder / "at24.exr")), 0.0f);
  EXPECT_GT(LargestDifference(Read(folder / "file.exr"), Read(folder / "at30.exr")), 0.0f);
  EXPECT_EQ(rate("file.exr"), "24/1");
  EXPECT_EQ(rate("at30.exr"), "30/1");
}

// Half in, half out (it was float), piz stays piz (it became zip), tiles stay tiles, and a
// 10-bit DPX stays 10 bits (it became 16).
void TypeCompressionTilesAndBitsAreTheInputs(const ScratchFolder& folder) {
  Plate exr;
  exr.compression = "piz";
  exr.tile = 32;
  WritePlate(folder / "plate.exr", exr);
  Plate dpx;
  dpx.channels = {"R", "G", "B"};
  dpx.types = {Type::UINT16};
  dpx.bits = 10;
  WritePlate(folder / "plate.dpx", dpx);
  Render({folder / "plate.exr", "--frame", "20", "-o", folder / "out.exr"});
  Render({folder / "plate.dpx", "--frame", "20", "-o", folder / "out.dpx"});
  const OIIO::ImageSpec out = ReadHeader(folder / "out.exr");
  EXPECT_EQ(out.format, Type::HALF);
  EXPECT_EQ(out.get_string_attribute("compression"), "piz");
  EXPECT_EQ(out.tile_width, 32);
  EXPECT_EQ(out.tile_height, 32);
  EXPECT_EQ(ReadHeader(folder / "out.dpx").get_int_attribute("oiio:BitsPerSample"), 10);
}

// At half resolution every channel and both parts are written, the ones that pass through
// resampled as the layer is, each pixel the one under it, also in a region (4 of 8 channels and
// 1 of 2 parts were left).
void AProxyKeepsEveryChannelAndPart(const ScratchFolder& folder) {
  WritePlate(folder / "plate.exr", Beauty());
  Plate depth;
  depth.channels = {"Z"};
  depth.types = {Type::FLOAT};
  depth.name = "depth";
  depth.width = 40;
  depth.height = 30;
  depth.x = 8;
  depth.y = 4;
  depth.full_width = 96;
  depth.full_height = 64;
  Plate beauty;
  beauty.name = "beauty";
  WritePlate(folder / "parts.exr", {beauty, depth});
  Render(
      {folder / "plate.exr", "--frame", "20", "--resolution", "half", "-o", folder / "half.exr"});
  Render({folder / "parts.exr", "--frame", "20", "--resolution", "half", "-o",
          folder / "parts_half.exr"});
  EXPECT_EQ(ReadHeader(folder / "half.exr").channelnames, Beauty().channels);
  const auto pixel = [](const OIIO::ImageBuf& image, int x, int y) {
    float value[8] = {};
    image.getpixel(x, y, value);
    return value[0];
  };
  const OIIO::ImageBuf z = Read(folder / "plate.exr", {"Z"});
  const OIIO::ImageBuf half_z = Read(folder / "half.exr", {"Z"});
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 3}, std::pair{47, 31}}) {
    EXPECT_EQ(pixel(half_z, x, y), pixel(z, 2 * x + 1, 2 * y + 1)) << x << "," << y;
  }
  // And a region of it, each pixel the input's at its place.
  Render({folder / "plate.exr", "--frame", "20", "--resolution", "half", "--region", "10,8,20,16",
          "-o", folder / "region.exr"});
  const OIIO::ImageBuf region_z = Read(folder / "region.exr", {"Z"});
  EXPECT_EQ(pixel(region_z, 10, 8), pixel(z, 21, 17));
  EXPECT_EQ(pixel(region_z, 29, 23), pixel(z, 59, 47));
  auto input = OIIO::ImageInput::open(folder / "parts_half.exr");
  ASSERT_TRUE(input) << OIIO::geterror();
  OIIO::ImageSpec second;
  ASSERT_TRUE(input->seek_subimage(1, 0, second)) << "one part written";
  EXPECT_EQ(second.channelnames, std::vector<std::string>{"Z"});
  // Full pixels 9, 11, .. 47 of the part's columns 8..47 under reduced 4..23.
  EXPECT_EQ(second.x, 4);
  EXPECT_EQ(second.width, 20);
  const OIIO::ImageBuf part = Read(folder / "parts.exr", {}, 1);
  const OIIO::ImageBuf half_part = Read(folder / "parts_half.exr", {}, 1);
  EXPECT_EQ(pixel(half_part, 4, 2), pixel(part, 9, 5));
  EXPECT_EQ(pixel(half_part, 10, 7), pixel(part, 21, 15));
}

// A data window of 200 x 150 at 200,150 in a 400 x 300 display window: a light at the display
// window's 300,225 lights the data's centre, as on the same picture filling the display window
// (it lit the data window's corner); a region lies at its place in the display window (it lay
// at the data window's origin); a PNG is the display window's picture (it was the data
// window's, at an offset).
void TheLayerIsTheDisplayWindow(const ScratchFolder& folder) {
  Plate plate;
  plate.width = 200;
  plate.height = 150;
  plate.x = 200;
  plate.y = 150;
  plate.full_width = 400;
  plate.full_height = 300;
  WritePlate(folder / "inset.exr", plate);
  OIIO::ImageBuf inset(folder / "inset.exr");
  const OIIO::ImageBuf whole = OIIO::ImageBufAlgo::crop(inset, inset.roi_full());
  ASSERT_TRUE(whole.write(folder / "whole.exr"));
  const std::vector<std::string> lit = {
      "--frame", "10", "--set", "Light Type=Point Light", "--set", "Light Position=300,225"};
  const auto render = [&](const std::string& input, const std::string& output,
                          std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {input};
    arguments.insert(arguments.end(), lit.begin(), lit.end());
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.insert(arguments.end(), {"-o", output});
    Render(arguments);
  };
  render(folder / "inset.exr", folder / "inset_lit.exr");
  render(folder / "whole.exr", folder / "whole_lit.exr");
  EXPECT_EQ(LargestDifference(Read(folder / "inset_lit.exr"), Read(folder / "whole_lit.exr")),
            0.0f);
  render(folder / "inset.exr", folder / "region.exr", {"--region", "0,0,100,100"});
  const OIIO::ImageSpec region = ReadHeader(folder / "region.exr");
  EXPECT_EQ(region.x, 0);
  EXPECT_EQ(region.y, 0);
  EXPECT_EQ(region.width, 100);
  EXPECT_EQ(region.full_width, 400);
  render(folder / "inset.exr", folder / "review.png");
  const OIIO::ImageSpec review = ReadHeader(folder / "review.png");
  EXPECT_EQ(review.x, 0);
  EXPECT_EQ(review.width, 400);
  EXPECT_EQ(review.height, 300);
}

// A $OCIO that cannot be read is one warning line, also under --quiet, and the run goes on;
// --strict-colour stops it (both were silent, exit 0).
void AnUnreadableColourConfigurationIsSaid(const ScratchFolder& folder) {
  ProcessOptions ocio;
  ocio.environment = {"OCIO=" + folder / "studio.ocio"};
  const ProcessResult run =
      RunPlinket({"render", "--frame", "0", "-q", "-o", folder / "out.png"}, ocio);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err.rfind(
                "plinket: warning: $OCIO \"" + folder / "studio.ocio" + "\" cannot be read (", 0),
            0u)
      << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  const ProcessResult strict =
      RunPlinket({"render", "--frame", "0", "--strict-colour", "-o", folder / "strict.png"}, ocio);
  EXPECT_EQ(strict.exit_code, 2) << strict.err;
  EXPECT_NE(strict.err.find("cannot be read"), std::string::npos) << strict.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "strict.png"));
}

// The most threads a process had while it ran, from its status in /proc.
int MostThreads(const RunningProcess& process) {
  int most = 0;
  for (;;) {
    std::ifstream status("/proc/" + std::to_string(process.pid) + "/status");
    bool running = false;
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("State:", 0) == 0) {
        running = line.find('Z') == std::string::npos;
      } else if (line.rfind("Threads:", 0) == 0) {
        most = std::max(most, std::stoi(line.substr(8)));
      }
    }
    if (!running) {
      return most;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Under taskset with two CPUs the renderer runs two threads of pixel work (it ran 33 threads:
// one per core of the machine, twice over): one worker more than a run on one CPU, and says so.
void TheThreadsAreTheCpusWeMayUse(const ScratchFolder& folder) {
  cpu_set_t mine;
  ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu) {
    if (CPU_ISSET(cpu, &mine)) {
      cpus.push_back(cpu);
    }
  }
  if (cpus.size() < 2) {
    GTEST_SKIP() << "this test runs on one CPU";
  }
  const ProcessResult where = RunShell("command -v taskset");
  ASSERT_EQ(where.exit_code, 0) << "taskset is not installed";
  const std::string taskset(OIIO::Strutil::strip(where.out));
  const auto run = [&](const std::string& cpu_list, const std::string& frames, int& threads) {
    const RunningProcess process =
        StartProgram(taskset, {"-c", cpu_list, PLINKET_BINARY, "render", "--frames", frames,
                               "--resolution", "half", "-o", folder / (cpu_list + "/f_%04d.png")});
    threads = MostThreads(process);
    return Wait(process);
  };
  int one_cpu = 0;
  int two_cpus = 0;
  const ProcessResult alone = run(std::to_string(cpus[0]), "0", one_cpu);
  ASSERT_EQ(alone.exit_code, 0) << alone.err;
  const ProcessResult pair =
      run(std::to_string(cpus[0]) + "," + std::to_string(cpus[1]), "0-11", two_cpus);
  ASSERT_EQ(pair.exit_code, 0) << pair.err;
  EXPECT_NE(pair.out.find("2 threads, 1 frame at once"), std::string::npos) << pair.out;
  EXPECT_LE(two_cpus, one_cpu + 1) << "one CPU: " << one_cpu << " threads";
}

class PlateFaults : public ::testing::TestWithParam<PlateFault> {};

TEST_P(PlateFaults, AreMended) {
  ScratchFolder folder;
  GetParam().check(folder);
}

const PlateFault kPlateFaults[] = {
    {"ChannelsKeepTheirNamesAndPlaces", ChannelsKeepTheirNamesAndPlaces},
    {"ThePixelAspectRatioIsTheFiles", ThePixelAspectRatioIsTheFiles},
    {"TheFrameRateIsTheFiles", TheFrameRateIsTheFiles},
    {"TypeCompressionTilesAndBitsAreTheInputs", TypeCompressionTilesAndBitsAreTheInputs},
    {"AProxyKeepsEveryChannelAndPart", AProxyKeepsEveryChannelAndPart},
    {"TheLayerIsTheDisplayWindow", TheLayerIsTheDisplayWindow},
    {"AnUnreadableColourConfigurationIsSaid", AnUnreadableColourConfigurationIsSaid},
    {"TheThreadsAreTheCpusWeMayUse", TheThreadsAreTheCpusWeMayUse},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlateFaults, ::testing::ValuesIn(kPlateFaults),
                         [](const ::testing::TestParamInfo<PlateFault>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace plinket_testing
