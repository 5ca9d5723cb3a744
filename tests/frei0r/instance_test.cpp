// One frei0r instance seen from its host: what each frei0r value becomes in the host's
// parameters, and what a failing effect or an unreadable scene file does to a frame.
#include "frei0r/instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "entry/main_entry.h"
#include "frei0r_module.h"
#include "simhost/instruments/faults.h"

namespace plinket_frei0r {
namespace {

using plinket_frei0r_testing::Frame;
using plinket_frei0r_testing::PatternFrame;

// Drives frei0r instances directly, without loading the module, and looks at both ends of the
// conversion. The tests share one ModuleState, built on first use from MainEntry, but make their
// own instances. A test finds a control with IndexOf, sets it through SetValue, then reads the
// converted parameter with HostValue or a frame with Render. Failures come from a fault armed on
// the instance's host or from a missing file, and Reports collects what is said about them.
const ModuleState& State() {
  static const ModuleState state = MakeModuleState(&MainEntry);
  return state;
}

// The result is the position in controls, which is also the index SetValue takes. HostValue uses
// it as a subscript without a check, so the name must exist.
int IndexOf(const std::string& name) {
  const auto& controls = State().controls;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].name == name) {
      return static_cast<int>(i);
    }
  }
  ADD_FAILURE() << "no control " << name;
  return -1;
}

// A control has two numbers, its place among the frei0r controls and its host_index among the
// host's parameters; this goes from the first to the second.
PF_ParamDef HostValue(Instance& instance, const std::string& name) {
  const PF_ParamIndex index = State().controls[IndexOf(name)].host_index;
  return instance.host().params().ValueAt(index, 0, 1, 30).value();
}

double Fixed(PF_Fixed value) {
  return value / 65536.0;
}

TEST(Frei0rControls, NumbersMapOntoTheSliderRangeAndClampToTheValidRange) {
  struct Case {
    const char* name;
    double frei0r;
    double host;
  };
  // Values run linearly over the slider and are then held to the wider valid range: Drip Rate's
  // slider is 0 to 5, so 0.6 gives 3, while 30 gives 150 and is held to 100.
  const Case cases[] = {
      {"Drip Rate", 0.6, 3},         {"Drip Rate", 30, 100},     {"Drip Rate", -1, 0},
      {"Displacement", 0, -50},      {"Displacement", 1, 50},    {"Displacement", 25, 1024},
      {"Displacement", -25, -1024},  {"Light Height", -1, -100}, {"Spreading", 20, 4000},
      {"Roughness", 0, 0.000991821}, {"Roughness", 3, 0.5},      {"Longevity (sec)", 0.5, 3},
  };
  for (const Case& c : cases) {
    Instance instance(State(), 64, 36);
    instance.SetValue(IndexOf(c.name), &c.frei0r);
    EXPECT_NEAR(Fixed(HostValue(instance, c.name).u.fd.value), c.host, 1.0 / 65536)
        << c.name << " = " << c.frei0r;
  }
  // Angles place 0 to 1 on -360 to 360 degrees and may pass full turns: 3 gives -360 + 3 x 720 =
  // 1800. The huge value is held at 32767, which still fits 16.16 fixed point.
  const Case angles[] = {{"Rippling", 1, 360},         {"Rippling", 0.5, 0},
                         {"Light Direction", 0, -360}, {"Light Direction", 0.75, 180},
                         {"Rippling", 3, 1800},        {"Rippling", 1e9, 32767}};
  for (const Case& c : angles) {
    Instance instance(State(), 64, 36);
    instance.SetValue(IndexOf(c.name), &c.frei0r);
    EXPECT_NEAR(Fixed(HostValue(instance, c.name).u.ad.value), c.host, 1.0 / 65536)
        << c.name << " = " << c.frei0r;
  }
}

TEST(Frei0rControls, BooleansColoursAndPositionsBecomeChoicesColoursAndPixels) {
  Instance instance(State(), 64, 36);
  EXPECT_EQ(HostValue(instance, "Light Type").u.pd.value, 1);
  const double on = 1;
  instance.SetValue(IndexOf("Light Type"), &on);
  EXPECT_EQ(HostValue(instance, "Light Type").u.pd.value, 2);
  const double half = 0.4;
  instance.SetValue(IndexOf("Using"), &half);
  EXPECT_EQ(HostValue(instance, "Using").u.pd.value, 1);

  // Components are held to 0..1 before they are scaled to bytes; 0.2 x 255 = 51.
  const f0r_param_color_t color{2.0f, -1.0f, 0.2f};
  instance.SetValue(IndexOf("Light Color"), &color);
  const PF_Pixel host_color = HostValue(instance, "Light Color").u.cd.value;
  EXPECT_EQ(host_color.red, 255);
  EXPECT_EQ(host_color.green, 0);
  EXPECT_EQ(host_color.blue, 51);

  const PF_ParamDef start = HostValue(instance, "Light Position");
  EXPECT_EQ(Fixed(start.u.td.x_value), 16);
  EXPECT_EQ(Fixed(start.u.td.y_value), 9);
  // Positions are fractions of the frame and may leave it: 1.5 x 36 = 54, below the last row.
  const f0r_param_position_t position{0.5, 1.5};
  instance.SetValue(IndexOf("Light Position"), &position);
  const PF_ParamDef moved = HostValue(instance, "Light Position");
  EXPECT_EQ(Fixed(moved.u.td.x_value), 32);
  EXPECT_EQ(Fixed(moved.u.td.y_value), 54);
}

// What MLT's editors need: a point as two numbers, since MLT sets no frei0r position, and every
// number in its own unit, since they scale a value by a factor alone.
TEST(Frei0rControls, LightXAndYMoveThePointWhenTheyChange) {
  Instance instance(State(), 64, 36);
  const double half = 0.5;
  instance.SetValue(IndexOf("Light X"), &half);
  EXPECT_EQ(Fixed(HostValue(instance, "Light Position").u.td.x_value), 32);
  EXPECT_EQ(Fixed(HostValue(instance, "Light Position").u.td.y_value), 9);
  const f0r_param_position_t position{0.25, 0.5};
  instance.SetValue(IndexOf("Light Position"), &position);
  // A host that sets every control before each frame hands X its same value again.
  instance.SetValue(IndexOf("Light X"), &half);
  EXPECT_EQ(Fixed(HostValue(instance, "Light Position").u.td.x_value), 16);
  const double low = 0.75;
  instance.SetValue(IndexOf("Light Y"), &low);
  EXPECT_EQ(Fixed(HostValue(instance, "Light Position").u.td.x_value), 16);
  EXPECT_EQ(Fixed(HostValue(instance, "Light Position").u.td.y_value), 27);
  double said = 0;
  instance.GetValue(IndexOf("Light X"), &said);
  EXPECT_EQ(said, 0.5);
}

TEST(Frei0rControls, NativeUnitsAreTheHostsWhateverTheOrderTheyCome) {
  struct Case {
    const char* name;
    double native;
    double host;
  };
  const Case cases[] = {{"Displacement", 30, 30},      {"Displacement", -2000, -1024},
                        {"Roughness", 0.05, 0.05},     {"Drip Rate", 250, 100},
                        {"Light Direction", -45, -45}, {"Rippling", 720, 720}};
  const double native = 1;
  for (const bool scale_first : {true, false}) {
    for (const Case& c : cases) {
      Instance instance(State(), 64, 36);
      if (scale_first) {
        instance.SetValue(IndexOf("Native Units"), &native);
      }
      instance.SetValue(IndexOf(c.name), &c.native);
      if (!scale_first) {
        instance.SetValue(IndexOf("Native Units"), &native);
      }
      const PF_ParamDef def = HostValue(instance, c.name);
      const double host = Fixed(def.param_type == PF_Param_ANGLE ? def.u.ad.value : def.u.fd.value);
      EXPECT_NEAR(host, c.host, 1.0 / 65536) << c.name << " = " << c.native;
      // A control the host never set keeps the effect's default, and says it in the scale.
      EXPECT_EQ(Fixed(HostValue(instance, "Ambient").u.fd.value), 100);
      double ambient = 0;
      instance.GetValue(IndexOf("Ambient"), &ambient);
      EXPECT_EQ(ambient, 100);
    }
  }
  // Back to normalized, the same 3 spans Drip Rate's slider again: 15 drops.
  Instance instance(State(), 64, 36);
  instance.SetValue(IndexOf("Native Units"), &native);
  const double three = 3;
  instance.SetValue(IndexOf("Drip Rate"), &three);
  const double off = 0;
  instance.SetValue(IndexOf("Native Units"), &off);
  EXPECT_EQ(Fixed(HostValue(instance, "Drip Rate").u.fd.value), 15);
}

TEST(Frei0rControls, KeepTheEffectsGroupsAndDecimals) {
  const std::map<std::string, std::pair<std::string, int>> expected = {
      {"Drip Rate", {"", 1}},
      {"Longevity (sec)", {"", 2}},
      {"Light Intensity", {"Light", 1}},
      {"Light Direction", {"Light", 1}},
      {"Light X", {"Light", 3}},
      {"Ambient", {"Shading", 1}},
      {"Roughness", {"Shading", 3}},
      {"Frame Rate", {"", 3}}};
  for (const auto& [name, facts] : expected) {
    const Control& control = State().controls[IndexOf(name)];
    EXPECT_EQ(control.group, facts.first) << name;
    EXPECT_EQ(control.decimals, facts.second) << name;
  }
}

// The reporter captures a pointer to this object, so a Reports must stay in place and outlive the
// Instance that uses it.
struct Reports {
  std::vector<std::string> lines;
  Reporter reporter() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

Frame Render(Instance& instance, double seconds, const Frame& in) {
  Frame out(in.size());
  instance.Update(seconds, in.data(), out.data());
  return out;
}

TEST(Frei0rInstance, AnEffectErrorPassesTheInputThroughAndIsReportedOnce) {
  Reports reports;
  // Made before the instance, whose host it is attached to and must outlive.
  simhost::Faults faults;
  Instance instance(State(), 32, 18, reports.reporter());
  const Frame in = PatternFrame(32, 18, 3);
  const Frame rendered = Render(instance, 0.1, in);
  ASSERT_NE(rendered, in);

  instance.host().observers().Attach(faults);
  faults.FailWorldAllocation(1);
  EXPECT_EQ(Render(instance, 0.1, in), in);
  ASSERT_EQ(reports.lines.size(), 1u);
  EXPECT_NE(reports.lines[0].find("error 4"), std::string::npos) << reports.lines[0];
  faults.FailWorldAllocation(1);
  EXPECT_EQ(Render(instance, 0.2, in), in);
  EXPECT_EQ(reports.lines.size(), 1u);
  // The next frame without a fault renders again.
  EXPECT_EQ(Render(instance, 0.1, in), rendered);

  // A sample failing halfway through the pixels, after rows have gone out straight: the frame
  // is still the input, also one rendered in place.
  faults.FailCall("area_sample", 300, PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(Render(instance, 0.1, in), in);
  Frame in_place = in;
  faults.FailCall("area_sample", 300, PF_Err_INTERNAL_STRUCT_DAMAGED);
  instance.Update(0.1, in_place.data(), in_place.data());
  EXPECT_EQ(in_place, in);
  in_place = in;
  instance.Update(0.1, in_place.data(), in_place.data());
  EXPECT_EQ(in_place, rendered);
}

// Whatever is wrong with the scene file (missing, a folder, a FIFO that no program writes to, or
// past the size limit, where a sparse gigabyte was read whole and copied, two in the host), the
// frame gets the effect's own light and the host one line naming the file and the fault.
TEST(Frei0rInstance, AnUnreadableSceneIsReportedOnceAndTheEffectLightUsed) {
  const Frame in = PatternFrame(32, 18, 2);
  const double drip = 0.8;
  Instance own_light(State(), 32, 18);
  own_light.SetValue(IndexOf("Drip Rate"), &drip);
  const Frame expected = Render(own_light, 0.2, in);

  std::string folder = ::testing::TempDir() + "plinket_frei0r_scenes_XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  std::filesystem::create_directories(folder + "/a_folder.json");
  ASSERT_EQ(::mkfifo((folder + "/fifo.json").c_str(), 0600), 0);
  // Sparse: it takes no room on the disk.
  std::ofstream(folder + "/huge.json").close();
  std::filesystem::resize_file(folder + "/huge.json", std::uintmax_t{1} << 30);
  struct Case {
    std::string file;
    const char* fault;
  };
  const Case cases[] = {
      {"/nonexistent/lights.json", "\": No such file or directory"},
      {folder + "/a_folder.json", "\" is not a file"},
      {folder + "/fifo.json", "\" is not a file"},
      {folder + "/huge.json", "\" is 1024 MB; a scene file is at most 64 MB"},
  };
  for (const Case& c : cases) {
    Reports reports;
    Instance instance(State(), 32, 18, reports.reporter());
    instance.SetValue(IndexOf("Drip Rate"), &drip);
    const double on = 1;
    instance.SetValue(IndexOf("Using"), &on);
    const char* file = c.file.c_str();
    instance.SetValue(IndexOf("Scene File"), &file);
    EXPECT_EQ(Render(instance, 0.2, in), expected) << c.file;
    // Hosts such as MLT hand the same text again before every frame.
    instance.SetValue(IndexOf("Scene File"), &file);
    EXPECT_EQ(Render(instance, 0.2, in), expected) << c.file;
    ASSERT_EQ(reports.lines.size(), 1u) << c.file;
    EXPECT_NE(reports.lines[0].find(c.file + c.fault), std::string::npos) << reports.lines[0];
    EXPECT_NE(reports.lines[0].find("; the effect's own light is used"), std::string::npos);

    // A readable scene lights the frame with the composition's lights.
    const char* sample = PLINKET_SOURCE_DIR "/examples/lights.json";
    instance.SetValue(IndexOf("Scene File"), &sample);
    EXPECT_NE(Render(instance, 0.2, in), expected);
    EXPECT_EQ(reports.lines.size(), 1u);
  }
  std::filesystem::remove_all(folder);
}

TEST(Frei0rInstance, ATimeUnitOfNoneOfItsChoicesIsReportedOnceAndKeepsTheUnit) {
  Reports reports;
  Instance instance(State(), 32, 18, reports.reporter());
  const int unit = IndexOf("Time Unit");
  EXPECT_EQ(instance.SecondsPerHostUnit(0.001), 0.001);
  const char* text = "MILLISECONDS";
  instance.SetValue(unit, &text);
  EXPECT_EQ(instance.SecondsPerHostUnit(1), 0.001);
  for (const char* wrong : {"minutes", "ms"}) {
    instance.SetValue(unit, &wrong);
    EXPECT_EQ(instance.SecondsPerHostUnit(1), 0.001) << wrong;
  }
  const char* said = nullptr;
  instance.GetValue(unit, &said);
  EXPECT_STREQ(said, "milliseconds");
  ASSERT_EQ(reports.lines.size(), 1u);
  EXPECT_EQ(reports.lines[0],
            "Time Unit \"minutes\" is none of automatic, seconds, milliseconds; it stays "
            "milliseconds");
  text = "seconds";
  instance.SetValue(unit, &text);
  EXPECT_EQ(instance.SecondsPerHostUnit(0.001), 1);
}

// Values far past 0..1 reach the top of the controls' ranges, where a frame replays millions of
// drops and takes minutes or hours inside the host: said once, before the first such frame.
// Within the sliders' ranges nothing is said, whatever the frame rate.
TEST(Frei0rInstance, AStormOfMillionsOfDropsAFrameIsReportedOnce) {
  const Frame in = PatternFrame(2, 2, 1);
  struct Case {
    double drip_rate;
    double longevity;
    double frame_rate;
    const char* report;
  };
  const Case cases[] = {
      // 100 x 20 drops a past frame, 1 s at 500 frames per second: a million.
      {20, 1.0 / 6, 5,
       "Drip Rate 100 and Longevity (sec) 1 at 500 frames per second replay about 1000000 drops "
       "for every frame, which takes minutes or hours a frame"},
      // The sliders' tops at the fastest rate: 5 x 20 x 6 s x 1000.
      {1, 1, 10, nullptr},
  };
  for (const Case& c : cases) {
    Reports reports;
    Instance instance(State(), 2, 2, reports.reporter());
    instance.SetValue(IndexOf("Drip Rate"), &c.drip_rate);
    instance.SetValue(IndexOf("Longevity (sec)"), &c.longevity);
    instance.SetValue(IndexOf("Frame Rate"), &c.frame_rate);
    Render(instance, 1, in);
    Render(instance, 1.1, in);
    if (c.report == nullptr) {
      EXPECT_TRUE(reports.lines.empty()) << reports.lines[0];
      continue;
    }
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_EQ(reports.lines[0].rfind(c.report, 0), 0u) << reports.lines[0];
  }
}

}  // namespace
}  // namespace plinket_frei0r
