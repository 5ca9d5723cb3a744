// The plinket program end to end: frames written at each depth equal the same frames rendered
// in code on the simulated host; a sequence gives each frame its own file; a region equals that
// part of the full frame; thread counts change nothing; a scene file lights the frame as the
// same composition built in code does.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "renderer/image_io/image_files.h"
#include "renderer/image_io/image_header.h"
#include "renderer/support/e2e_support.h"
#include "renderer/support/plinket_process.h"
#include "simhost/composition/composition.h"

namespace plinket_testing {
namespace {

using plinket::PixelDepth;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Many drops with a short life, so a small layer shows rings from its first frames.
const std::vector<std::string> kRainy = {"--set", "Drip Rate=5", "--set", "Longevity (sec)=0.3"};

void MakeRainy(ReferenceHost& reference) {
  reference.host->params().SetValue("Drip Rate", 5.0);
  reference.host->params().SetValue("Longevity (sec)", 0.3);
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

OIIO::TypeDesc FileFormat(const std::string& path) {
  auto input = OIIO::ImageInput::open(path);
  return input ? plinket::HeaderOf(*input).format : OIIO::TypeDesc::UNKNOWN;
}

struct DepthCase {
  PixelDepth depth;
  const char* depth_option;
  const char* extension;
  OIIO::TypeDesc::BASETYPE file_type;
};

void PrintTo(const DepthCase& c, std::ostream* os) {
  *os << "depth " << c.depth_option;
}

class RenderAtDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(RenderAtDepth, FramesAndASingleFrameEqualTheRenderMadeInCode) {
  const DepthCase& c = GetParam();
  ScratchFolder folder;
  const simhost::World layer = PatternLayer(kWidth, kHeight, c.depth);
  const std::string input = folder / (std::string("in") + c.extension);
  plinket::WriteFrameFile(layer, input);

  const ProcessResult sequence =
      RunPlinket(Join({"render", input, "--depth", c.depth_option, "--frames", "3-5", "-o",
                       folder / (std::string("out/f_%04d") + c.extension), "--threads", "4"},
                      kRainy));
  ASSERT_EQ(sequence.exit_code, 0) << sequence.err;
  EXPECT_NE(sequence.out.find("Rendered 3 frames of 64x48"), std::string::npos) << sequence.out;
  const ProcessResult single =
      RunPlinket(Join({"render", input, "--depth", c.depth_option, "--frame", "4", "-o",
                       folder / (std::string("out/single") + c.extension), "--quiet"},
                      kRainy));
  ASSERT_EQ(single.exit_code, 0) << single.err;
  EXPECT_EQ(single.out, "");

  ReferenceHost reference(kWidth, kHeight, c.depth);
  MakeRainy(reference);
  for (int frame = 3; frame <= 5; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "out/f_%04d%s", frame, c.extension);
    const std::string path = folder / name;
    EXPECT_EQ(FileFormat(path).basetype, c.file_type) << path;
    const simhost::World expected = reference.Render(layer, frame);
    // The rings reach the layer, so equality is not that of two copies of the input.
    EXPECT_GT(DifferentPixels(expected, layer), kWidth * kHeight / 10);
    EXPECT_TRUE(SamePixels(ReadFrame(path, c.depth), expected)) << path;
    if (frame == 4) {
      EXPECT_TRUE(SamePixels(ReadFrame(folder / (std::string("out/single") + c.extension), c.depth),
                             expected));
    }
  }
  EXPECT_EQ(folder.Files().size(), 5u);  // the input, three frames and the single frame
}

INSTANTIATE_TEST_SUITE_P(
    Depths, RenderAtDepth,
    ::testing::Values(DepthCase{PixelDepth::k8, "8", ".png", OIIO::TypeDesc::UINT8},
                      DepthCase{PixelDepth::k16, "16", ".png", OIIO::TypeDesc::UINT16},
                      DepthCase{PixelDepth::kFloat, "32", ".exr", OIIO::TypeDesc::FLOAT}),
    [](const ::testing::TestParamInfo<DepthCase>& param_info) {
      return std::string("Depth") + param_info.param.depth_option;
    });

TEST(RenderSequence, EachFrameShowsTheInputFileOfItsNumber) {
  ScratchFolder folder;
  for (int frame = 2; frame <= 4; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "seq_%04d.png", frame);
    plinket::WriteFrameFile(PatternLayer(kWidth, kHeight, PixelDepth::k8, frame), folder / name);
  }
  // With no longevity the effect copies its input, so each output is its input file.
  for (const char* pattern : {"seq_%04d.png", "seq_####.png"}) {
    const ProcessResult run =
        RunPlinket({"render", folder / pattern, "--frames", "2-4", "--set", "Longevity (sec)=0",
                    "-o", folder / "out/o_####.png", "--quiet"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    for (int frame = 2; frame <= 4; ++frame) {
      char name[32];
      std::snprintf(name, sizeof name, "out/o_%04d.png", frame);
      EXPECT_TRUE(SamePixels(ReadFrame(folder / name, PixelDepth::k8),
                             PatternLayer(kWidth, kHeight, PixelDepth::k8, frame)))
          << pattern << " frame " << frame;
    }
  }
}

// Names the filesystem takes are written, even where the temporary name each frame is written
// under first would pass its limit; frames whose long names differ only at the end stay apart.
TEST(RenderLongNames, FramesOfTheLongestNamesTheFilesystemTakesAreWritten) {
  ScratchFolder folder;
  plinket::WriteFrameFile(PatternLayer(kWidth, kHeight, PixelDepth::k8), folder / "in.png");
  const std::string stem(241, 'n');
  const ProcessResult run = RunPlinket({"render", folder / "in.png", "--frames", "0-2", "-o",
                                        folder / (stem + "_%04d.png"), "--quiet"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> expected = {"in.png"};
  for (const char* frame : {"_0000.png", "_0001.png", "_0002.png"}) {
    expected.push_back(stem + frame);
    EXPECT_EQ(expected.back().size(), 250u);
  }
  EXPECT_EQ(folder.Files(), expected);
}

TEST(RenderRegion, EqualsThatPartOfTheFullFrameButItsFirstColumnAndRow) {
  ScratchFolder folder;
  const std::string input = folder / "in.png";
  plinket::WriteFrameFile(PatternLayer(kWidth, kHeight, PixelDepth::k8), input);
  const ProcessResult full = RunPlinket(
      Join({"render", input, "--frame", "6", "-o", folder / "full.png", "--quiet"}, kRainy));
  ASSERT_EQ(full.exit_code, 0) << full.err;
  const ProcessResult part = RunPlinket(Join({"render", input, "--frame", "6", "--region",
                                              "17,11,30,20", "-o", folder / "part.png", "--quiet"},
                                             kRainy));
  ASSERT_EQ(part.exit_code, 0) << part.err;

  const simhost::World whole = ReadFrame(folder / "full.png", PixelDepth::k8);
  const simhost::World region = ReadFrame(folder / "part.png", PixelDepth::k8);
  ASSERT_EQ(region.width(), 30);
  ASSERT_EQ(region.height(), 20);
  // The region's own first column and row have no neighbour to the left or above, so the slope
  // there is flat; everything else is the full frame's.
  EXPECT_TRUE(SamePixels(whole, region, 1, 1, 17, 11));
}

TEST(RenderThreads, OneThreadGivesTheSameFilesAsAllThreads) {
  ScratchFolder folder;
  const std::string input = folder / "in.png";
  plinket::WriteFrameFile(PatternLayer(kWidth, kHeight, PixelDepth::k8), input);
  const ProcessResult one =
      RunPlinket(Join({"render", input, "--frames", "0-3", "-o", folder / "one/f_%04d.png",
                       "--threads", "1", "--frames-at-once", "1", "--quiet"},
                      kRainy));
  ASSERT_EQ(one.exit_code, 0) << one.err;
  const ProcessResult all = RunPlinket(Join(
      {"render", input, "--frames", "0-3", "-o", folder / "all/f_%04d.png", "--quiet"}, kRainy));
  ASSERT_EQ(all.exit_code, 0) << all.err;
  for (int frame = 0; frame <= 3; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "f_%04d.png", frame);
    EXPECT_EQ(ReadBytes(folder / ("one/" + std::string(name))),
              ReadBytes(folder / ("all/" + std::string(name))))
        << name;
  }
}

// Whether the scene's lights show is the module's answer (its dynamic flags), not a control name
// and choice the renderer knows: a note says so when they do not.
TEST(RenderSceneLights, AreNotedWhenTheEffectDoesNotUseThem) {
  ScratchFolder folder;
  {
    std::ofstream scene(folder / "scene.json");
    scene << R"({"lights": [{"type": "ambient", "intensity": 30}]})";
  }
  const std::string note = "note: the scene's lights show only with --set \"Using=AE Lights\"";
  struct Case {
    std::vector<std::string> set;
    bool noted;
  };
  // clang-format off
  const Case cases[] = {
      {{}, true},
      {{"--set", "Using=Effect Light"}, true},
      {{"--set", "Using=AE Lights"}, false},
      {{"--set", "Using=2"}, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    const ProcessResult run = RunPlinket(
        Join({"render", "--lights", folder / "scene.json", "--frame", "0", "-o", folder / "f.png"},
             c.set));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err.find(note) != std::string::npos, c.noted) << run.err;
  }
}

TEST(RenderSceneLights, AreTheSameAsTheSceneBuiltInCode) {
  ScratchFolder folder;
  const std::string input = folder / "in.png";
  const simhost::World layer = PatternLayer(kWidth, kHeight, PixelDepth::k8);
  plinket::WriteFrameFile(layer, input);
  {
    std::ofstream scene(folder / "scene.json");
    scene << R"({
      "nulls": [{"name": "Rig", "position": [32, 24, 0], "orientation": [0, 0, 30]}],
      "lights": [
        {"name": "Key", "type": "spot", "position": [-20, -10, -60], "parent": "Rig",
         "point_of_interest": [32, 24, 0], "intensity": 150, "color": "#ffcc66",
         "cone_angle": 80, "cone_feather": 30},
        {"type": "point", "position": [50, 40, -30], "color": [0.2, 0.4, 1.0],
         "keyframes": {"intensity": [[0, 20], [0.2, 120]]}},
        {"type": "ambient", "intensity": 30},
        {"type": "parallel", "enabled": false}
      ]})";
  }
  const std::vector<std::string> look = {"--set", "Using=AE Lights", "--set", "Diffuse=60"};
  const ProcessResult run =
      RunPlinket(Join(Join({"render", input, "--lights", folder / "scene.json", "--frames", "2-3",
                            "-o", folder / "out/f_%04d.png", "--quiet"},
                           kRainy),
                      look));
  ASSERT_EQ(run.exit_code, 0) << run.err;

  ReferenceHost reference(kWidth, kHeight, PixelDepth::k8);
  MakeRainy(reference);
  reference.host->params().SetValue("Diffuse", 60.0);
  const simhost::World effect_light = reference.Render(layer, 2);
  reference.host->params().SetValue("Using", simhost::ChoiceName{"AE Lights"});
  simhost::Composition& comp = reference.host->composition();
  simhost::Layer rig = simhost::Layer::Av("Rig");
  rig.transform.position = simhost::Point3{32, 24, 0};
  rig.transform.orientation = simhost::Point3{0, 0, 30};
  const int rig_index = comp.Add(rig);
  simhost::Layer key = simhost::Layer::Light(AEGP_LightType_SPOT, "Key");
  key.transform.position = simhost::Point3{-20, -10, -60};
  key.transform.point_of_interest = simhost::Point3{32, 24, 0};
  key.transform.parent = rig_index;
  key.streams.intensity = 150.0;
  key.streams.color = simhost::LightColor{1.0, 0.8, 0.4};
  key.streams.cone_angle = 80.0;
  key.streams.cone_feather = 30.0;
  comp.Add(key);
  simhost::Layer point = simhost::Layer::Light(AEGP_LightType_POINT);
  point.transform.position = simhost::Point3{50, 40, -30};
  point.streams.color = simhost::LightColor{0.2, 0.4, 1.0};
  point.streams.intensity.SetKeyframes({{0.0, 20.0}, {0.2, 120.0}});
  comp.Add(point);
  simhost::Layer ambient = simhost::Layer::Light(AEGP_LightType_AMBIENT);
  ambient.streams.intensity = 30.0;
  comp.Add(ambient);
  simhost::Layer off = simhost::Layer::Light(AEGP_LightType_PARALLEL);
  off.video_on = false;
  comp.Add(off);

  for (int frame = 2; frame <= 3; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "out/f_%04d.png", frame);
    const simhost::World expected = reference.Render(layer, frame);
    EXPECT_TRUE(SamePixels(ReadFrame(folder / name, PixelDepth::k8), expected)) << name;
    if (frame == 2) {
      EXPECT_GT(DifferentPixels(expected, effect_light), kWidth * kHeight / 2);
    }
  }
}

// A spot light whose point of interest is keyframed sweeps its cone across the layer; each frame
// is lit as the same composition built in code, and the later one is not lit as the light's
// first aim would light it.
TEST(RenderSceneLights, AnAnimatedPointOfInterestAimsTheLightAtEachFrame) {
  ScratchFolder folder;
  const std::string input = folder / "in.png";
  const simhost::World layer = PatternLayer(kWidth, kHeight, PixelDepth::k8);
  plinket::WriteFrameFile(layer, input);
  {
    std::ofstream scene(folder / "scene.json");
    scene << R"({"lights": [
        {"type": "spot", "position": [32, 24, -40], "intensity": 200, "cone_angle": 30,
         "keyframes": {"point_of_interest": [[0, [0, 0, 0]], [0.2, [64, 48, 0]]]}}]})";
  }
  const ProcessResult run = RunPlinket(Join(
      {"render", input, "--lights", folder / "scene.json", "--frames", "3-6", "-o",
       folder / "out/f_%04d.png", "--quiet", "--set", "Using=AE Lights", "--set", "Diffuse=80"},
      kRainy));
  ASSERT_EQ(run.exit_code, 0) << run.err;

  ReferenceHost reference(kWidth, kHeight, PixelDepth::k8);
  MakeRainy(reference);
  reference.host->params().SetValue("Diffuse", 80.0);
  reference.host->params().SetValue("Using", simhost::ChoiceName{"AE Lights"});
  simhost::Composition& comp = reference.host->composition();
  simhost::Layer spot = simhost::Layer::Light(AEGP_LightType_SPOT);
  spot.transform.position = simhost::Point3{32, 24, -40};
  spot.transform.point_of_interest = simhost::Point3{};
  spot.transform.point_of_interest->SetKeyframes({{0.0, {0, 0, 0}}, {0.2, {64, 48, 0}}});
  spot.streams.intensity = 200.0;
  spot.streams.cone_angle = 30.0;
  const int index = comp.Add(spot);

  for (const int frame : {3, 6}) {
    char name[32];
    std::snprintf(name, sizeof name, "out/f_%04d.png", frame);
    EXPECT_TRUE(
        SamePixels(ReadFrame(folder / name, PixelDepth::k8), reference.Render(layer, frame)))
        << name;
  }
  comp.layer(index).transform.point_of_interest = simhost::Point3{0, 0, 0};
  EXPECT_GT(DifferentPixels(ReadFrame(folder / "out/f_0006.png", PixelDepth::k8),
                            reference.Render(layer, 6)),
            kWidth * kHeight / 16);
}

// Each option that shapes the host's render reaches it: the same frame rendered in code with
// the corresponding host setting, request field or control timeline is the frame plinket wrote.
struct HostOptionCase {
  const char* name;
  std::vector<std::string> arguments;
  std::function<void(ReferenceHost&)> set_up;
  std::function<void(simhost::RenderRequest&)> adjust;
};

void PrintTo(const HostOptionCase& c, std::ostream* os) {
  *os << c.name;
}

class RenderHostOptions : public ::testing::TestWithParam<HostOptionCase> {};

TEST_P(RenderHostOptions, GiveTheFrameRenderedInCodeWithTheSameHostSettings) {
  const HostOptionCase& c = GetParam();
  ScratchFolder folder;
  const simhost::World layer = PatternLayer(kWidth, kHeight, PixelDepth::k8);
  plinket::WriteFrameFile(layer, folder / "in.png");
  const ProcessResult run = RunPlinket(
      // The file is left in the layer's own sRGB, so its values are the layer's.
      Join(Join({"render", folder / "in.png", "--frame", "5", "-o", folder / "f.exr", "--quiet",
                 "--output-space", "sRGB"},
                kRainy),
           c.arguments));
  ASSERT_EQ(run.exit_code, 0) << run.err;

  ReferenceHost reference(kWidth, kHeight, PixelDepth::k8);
  MakeRainy(reference);
  if (c.set_up) {
    c.set_up(reference);
  }
  const simhost::World expected = reference.Render(layer, 5, c.adjust);
  ReferenceHost without_option(kWidth, kHeight, PixelDepth::k8);
  MakeRainy(without_option);
  const simhost::World plain = without_option.Render(layer, 5);
  // Each option changes the frame, so matching it means the option was applied.
  EXPECT_TRUE(expected.width() != plain.width() || DifferentPixels(expected, plain) > 0);
  // EXR keeps the premultiplied colours of partly transparent edge pixels (at half resolution
  // and with wide pixels the samples reach past the layer) exactly, where PNG's straight alpha
  // rounds them.
  EXPECT_TRUE(SamePixels(ReadFrame(folder / "f.exr", PixelDepth::k8), expected));
}

INSTANTIATE_TEST_SUITE_P(
    Options, RenderHostOptions,
    ::testing::Values(
        HostOptionCase{"Draft",
                       {"--quality", "draft"},
                       {},
                       [](simhost::RenderRequest& r) { r.quality = PF_Quality_LO; }},
        HostOptionCase{"HalfResolution",
                       {"--resolution", "half"},
                       {},
                       [](simhost::RenderRequest& r) {
                         r.downsample_x = PF_RationalScale{1, 2};
                         r.downsample_y = PF_RationalScale{1, 2};
                       }},
        HostOptionCase{"WidePixels",
                       {"--par", "2"},
                       {},
                       [](simhost::RenderRequest& r) {
                         r.pixel_aspect_ratio = PF_RationalScale{2, 1};
                       }},
        HostOptionCase{"NtscRate",
                       {"--fps", "29.97"},
                       [](ReferenceHost& h) {
                         h.host->settings().time_scale = 30000;
                         h.host->settings().time_step = 1001;
                         h.host->settings().local_time_step = 1001;
                       },
                       {}},
        HostOptionCase{"KeyframesAndControls",
                       {"--key", "Displacement=0:-40,0.1:40", "--set", "Light Color=#40c0ff",
                        "--set", "Light Type=Point Light", "--set", "Light Position=10,40"},
                       [](ReferenceHost& h) {
                         h.host->params().SetKeyframes(
                             "Displacement",
                             {simhost::Keyframe{0, -40.0}, simhost::Keyframe{3, 40.0}}, 30);
                         h.host->params().SetValue(
                             "Light Color", simhost::Rgba(64 / 255.0f, 192 / 255.0f, 255 / 255.0f));
                         h.host->params().SetValue("Light Type", 2);
                         h.host->params().SetValue("Light Position", simhost::LayerPoint{10, 40});
                       },
                       {}},
        // At 29.97 fps a frame is 1001 units of a 30000 clock: keys on frames land on them.
        HostOptionCase{"KeyframesOnFrames",
                       {"--fps", "29.97", "--key", "Displacement=4f:-40,7f:50"},
                       [](ReferenceHost& h) {
                         h.host->settings().time_scale = 30000;
                         h.host->settings().time_step = 1001;
                         h.host->settings().local_time_step = 1001;
                         h.host->params().SetKeyframes(
                             "Displacement",
                             {simhost::Keyframe{4004, -40.0}, simhost::Keyframe{7007, 50.0}},
                             30000);
                       },
                       {}}),
    [](const ::testing::TestParamInfo<HostOptionCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(RenderClassicPath, RendersWithoutTheSmartPathsLayerCheckouts) {
  ScratchFolder folder;
  const simhost::World layer = PatternLayer(kWidth, kHeight, PixelDepth::k8);
  plinket::WriteFrameFile(layer, folder / "in.png");
  // checkout_layer belongs to the smart path alone, so a failing one stops only a smart run.
  const std::vector<std::string> failing = {"render",      folder / "in.png",      "--frame", "5",
                                            "--fail-call", "checkout_layer,1,512", "--quiet"};
  const ProcessResult smart = RunPlinket(Join(failing, {"-o", folder / "smart.png"}));
  EXPECT_EQ(smart.exit_code, 1);
  EXPECT_NE(smart.err.find("error 512 (PF_Err_INTERNAL_STRUCT_DAMAGED)"), std::string::npos)
      << smart.err;
  // The classic run writes its frame and then reports that the fault never fired, since it made
  // no call of the service at all.
  const ProcessResult classic = RunPlinket(
      Join(Join(failing, {"--render", "classic", "-o", folder / "classic.png"}), kRainy));
  EXPECT_EQ(classic.exit_code, 1);
  ASSERT_NE(classic.err.find("never fired: the run made 0 calls of checkout_layer"),
            std::string::npos)
      << classic.err;

  ReferenceHost reference(kWidth, kHeight, PixelDepth::k8);
  MakeRainy(reference);
  EXPECT_TRUE(SamePixels(ReadFrame(folder / "classic.png", PixelDepth::k8),
                         reference.Render(layer, 5, [](simhost::RenderRequest& r) {
                           r.path = simhost::RenderPath::kClassic;
                         })));
}

TEST(RenderBench, TimesTheFramesAndWritesNothing) {
  ScratchFolder folder;
  const std::string input = folder / "in.png";
  plinket::WriteFrameFile(PatternLayer(kWidth, kHeight, PixelDepth::k8), input);
  const ProcessResult run = RunPlinket(
      Join({"bench", input, "--frames", "0-2", "--repeat", "2", "--frames-at-once", "1"}, kRainy),
      ProcessOptions::In(folder.path()));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("6 frames of 64x48 (8-bit, smart, high quality), 1 frame at once"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("ms per frame: median "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("frames per second: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("ms per frame by throughput (wall time / frames): "), std::string::npos)
      << run.out;
  // 64 x 48 pixels of 4 bytes.
  EXPECT_NE(run.out.find("copy of one frame's 0.0 MB on one thread: "), std::string::npos)
      << run.out;
  // And against its floors: 64 x 48 x (4 + 4 + 4 + 4) bytes, and the calls counted apart.
  EXPECT_NE(run.out.find("byte floor: 0.0 MB a frame (input, height field twice, output) at "),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("host calls a frame (counted over frames 0, 1, 2): "), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(" area_sample at "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("call floor: "), std::string::npos) << run.out;
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"in.png"});
}

}  // namespace
}  // namespace plinket_testing
