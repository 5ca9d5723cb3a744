// plinket.so through the frei0r interface, loaded from its file as a host loads it: what it
// declares, its defaults, values a host should not send, frames asked for in any order, the
// straight-alpha round trip, odd frame sizes, and instances on several threads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "entry/main_entry.h"
#include "frei0r/straight_alpha.h"
#include "frei0r_module.h"
#include "simhost/pixels/input_layer.h"
#include "simhost/run/host.h"
#include "simhost/run/render_call.h"

namespace plinket_frei0r_testing {
namespace {

// Exercises the loaded module through its function pointers, with Instance tying one construct
// call to one destruct call. An Instance refers to its Frei0rModule and calls into it on
// destruction, so the module has to be declared first and live longer. Tests put values in with
// Set or set_param_value, read them back, and pass whole frames through Update. Rendered frames
// are compared with the input, with frames rendered in another order or on another thread, or with
// HostRender, which runs the effect linked into the test on a simulated host.
struct Instance {
  // The handle may come back null, which the destructor allows for; the other methods pass it on
  // unchecked, so tests that doubt construction assert it first.
  Instance(const Frei0rModule& module, int w, int h)
      : m(module), width(w), height(h), handle(module.construct(w, h)) {}
  ~Instance() {
    if (handle != nullptr) {
      m.destruct(handle);
    }
  }
  // frei0r passes a parameter as the address of its value, and both numbers and booleans are
  // doubles, so this serves either kind. Colours, positions and strings have their own types and
  // go through set_param_value directly.
  void Set(const std::string& name, double value) const {
    m.set_param_value(handle, &value, m.Index(name));
  }
  // Starting from -1, which no test expects, makes a call that writes nothing show up as a
  // mismatch.
  double Number(const std::string& name) const {
    double value = -1;
    m.get_param_value(handle, &value, m.Index(name));
    return value;
  }
  // The module receives bare pointers and no length, so the input must hold exactly width x height
  // pixels of this instance.
  Frame Update(double seconds, const Frame& in) const {
    Frame out(in.size());
    m.update(handle, seconds, in.data(), out.data());
    return out;
  }
  const Frei0rModule& m;
  int width;
  int height;
  f0r_instance_t handle;
};

TEST(Frei0rModule, DescribesAFilterWithEveryControl) {
  Frei0rModule module;
  f0r_plugin_info_t plugin{};
  module.get_plugin_info(&plugin);
  EXPECT_STREQ(plugin.name, "plinket");
  EXPECT_EQ(plugin.plugin_type, F0R_PLUGIN_TYPE_FILTER);
  EXPECT_EQ(plugin.color_model, F0R_COLOR_MODEL_RGBA8888);
  EXPECT_EQ(plugin.frei0r_version, 1);
  EXPECT_EQ(plugin.major_version, 1);
  EXPECT_EQ(plugin.minor_version, 8);
  EXPECT_NE(std::string(plugin.explanation).find("raindrops"), std::string::npos);

  // The effect's own controls, in the order it declares them, each as the frei0r type that
  // carries its kind (a two-choice popup as a boolean; groups carry none), then the filter's own.
  const std::map<PF_ParamType, int> carried = {{PF_Param_FIX_SLIDER, F0R_PARAM_DOUBLE},
                                               {PF_Param_ANGLE, F0R_PARAM_DOUBLE},
                                               {PF_Param_POPUP, F0R_PARAM_BOOL},
                                               {PF_Param_COLOR, F0R_PARAM_COLOR},
                                               {PF_Param_POINT, F0R_PARAM_POSITION}};
  std::vector<std::pair<std::string, int>> expected;
  simhost::Host host(&MainEntry);
  ASSERT_EQ(host.Run(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  for (PF_ParamIndex index = 1; index <= host.params().Count(); ++index) {
    const PF_ParamDef def = *host.params().Declared(index);
    if (def.param_type != PF_Param_GROUP_START && def.param_type != PF_Param_GROUP_END) {
      expected.emplace_back(def.name, carried.at(def.param_type));
    }
  }
  expected.emplace_back("Frame Rate", F0R_PARAM_DOUBLE);
  expected.emplace_back("Scene File", F0R_PARAM_STRING);
  expected.emplace_back("Time Unit", F0R_PARAM_STRING);
  expected.emplace_back("Light X", F0R_PARAM_DOUBLE);
  expected.emplace_back("Light Y", F0R_PARAM_DOUBLE);
  expected.emplace_back("Native Units", F0R_PARAM_BOOL);
  ASSERT_EQ(plugin.num_params, static_cast<int>(expected.size()));
  for (int i = 0; i < plugin.num_params; ++i) {
    f0r_param_info_t info{};
    module.get_param_info(&info, i);
    EXPECT_EQ(info.name, expected[i].first) << i;
    EXPECT_EQ(info.type, expected[i].second) << info.name;
    ASSERT_NE(info.explanation, nullptr);
    EXPECT_GT(std::string(info.explanation).size(), 10u) << info.name;
  }
  f0r_param_info_t using_info{};
  module.get_param_info(&using_info, module.Index("Using"));
  EXPECT_STREQ(using_info.explanation, "off: Effect Light, on: AE Lights");
}

TEST(Frei0rModule, StartsAtTheEffectsDefaults) {
  Frei0rModule module;
  const Instance instance(module, 64, 36);
  ASSERT_NE(instance.handle, nullptr);
  // Each slider's default placed on its slider range; angles on -360..360 degrees.
  const std::vector<std::pair<std::string, double>> numbers = {
      {"Drip Rate", 1.0 / 5},
      {"Longevity (sec)", 1.0 / 6},
      {"Rippling", 1.0},
      {"Displacement", 0.7},
      {"Ripple Height", 0.5},
      {"Spreading", 0.5},
      {"Using", 0},
      {"Light Intensity", 100.0 / 150},
      {"Light Type", 0},
      {"Light Height", 0.65},
      {"Light Direction", 0.4375},
      {"Ambient", 1},
      {"Diffuse", 0},
      {"Specular", 1},
      {"Roughness", (0.0149994 - 0.000991821) / (0.25 - 0.000991821)},
      {"Metal", 1},
      {"Frame Rate", 0.3},
      {"Light X", 0.25},
      {"Light Y", 0.25}};
  for (const auto& [name, value] : numbers) {
    EXPECT_NEAR(instance.Number(name), value, 1e-6) << name;
  }
  f0r_param_color_t color{};
  module.get_param_value(instance.handle, &color, module.Index("Light Color"));
  EXPECT_EQ(color.r, 1.0f);
  EXPECT_EQ(color.g, 1.0f);
  EXPECT_EQ(color.b, 1.0f);
  f0r_param_position_t position{};
  module.get_param_value(instance.handle, &position, module.Index("Light Position"));
  EXPECT_EQ(position.x, 0.25);
  EXPECT_EQ(position.y, 0.25);
  const char* scene = nullptr;
  module.get_param_value(instance.handle, &scene, module.Index("Scene File"));
  ASSERT_NE(scene, nullptr);
  EXPECT_STREQ(scene, "");
  const char* unit = nullptr;
  module.get_param_value(instance.handle, &unit, module.Index("Time Unit"));
  ASSERT_NE(unit, nullptr);
  EXPECT_STREQ(unit, "automatic");
  EXPECT_EQ(instance.Number("Native Units"), 0);
}

TEST(Frei0rModule, NonFiniteValuesKeepThePreviousOne) {
  Frei0rModule module;
  const Instance instance(module, 16, 9);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each round stores a good value before the bad one, so a value left over from an earlier round
  // cannot hide a change.
  for (const double bad : {nan, inf, -inf}) {
    instance.Set("Drip Rate", 0.6);
    instance.Set("Drip Rate", bad);
    EXPECT_EQ(instance.Number("Drip Rate"), 0.6);
    instance.Set("Using", 1);
    instance.Set("Using", bad);
    EXPECT_EQ(instance.Number("Using"), 1);

    f0r_param_color_t color{0.5f, 0.25f, 0.75f};
    module.set_param_value(instance.handle, &color, module.Index("Light Color"));
    // Only green is bad, yet red must stay 0.5 and not become 0.1: a colour is taken whole or not
    // at all. The position below follows the same rule with a bad x and a good y.
    f0r_param_color_t bad_color{0.1f, static_cast<float>(bad), 0.1f};
    module.set_param_value(instance.handle, &bad_color, module.Index("Light Color"));
    f0r_param_color_t now{};
    module.get_param_value(instance.handle, &now, module.Index("Light Color"));
    EXPECT_EQ(now.r, 0.5f);
    EXPECT_EQ(now.g, 0.25f);

    f0r_param_position_t position{0.5, 0.5};
    module.set_param_value(instance.handle, &position, module.Index("Light Position"));
    f0r_param_position_t bad_position{bad, 0.1};
    module.set_param_value(instance.handle, &bad_position, module.Index("Light Position"));
    f0r_param_position_t place{};
    module.get_param_value(instance.handle, &place, module.Index("Light Position"));
    EXPECT_EQ(place.x, 0.5);
    EXPECT_EQ(place.y, 0.5);
  }
  const char* none = nullptr;
  const char* name = "scene.json";
  module.set_param_value(instance.handle, &name, module.Index("Scene File"));
  // The argument itself is valid here; the string pointer it leads to is null, and the earlier
  // path must survive.
  module.set_param_value(instance.handle, &none, module.Index("Scene File"));
  const char* scene = nullptr;
  module.get_param_value(instance.handle, &scene, module.Index("Scene File"));
  EXPECT_STREQ(scene, "scene.json");
  // A frame still renders after all of it (with the effect's own light: no scene file).
  instance.Set("Using", 0);
  const Frame in = PatternFrame(16, 9);
  EXPECT_EQ(instance.Update(0.5, in).size(), in.size());
}

TEST(Frei0rModule, FramesDependOnlyOnTheirTime) {
  Frei0rModule module;
  constexpr int kWidth = 48;
  constexpr int kHeight = 27;
  std::vector<Frame> inputs;
  std::vector<Frame> in_order;
  {
    const Instance player(module, kWidth, kHeight);
    player.Set("Drip Rate", 0.8);
    for (int f = 0; f < 6; ++f) {
      inputs.push_back(PatternFrame(kWidth, kHeight, f));
      in_order.push_back(player.Update(f / 30.0, inputs.back()));
    }
  }
  EXPECT_NE(in_order[5], inputs[5]);
  const Instance editor(module, kWidth, kHeight);
  editor.Set("Drip Rate", 0.8);
  for (const int f : {3, 0, 5, 5, 1, 4, 2, 3}) {
    EXPECT_EQ(editor.Update(f / 30.0, inputs[f]), in_order[f]) << "frame " << f;
  }
  // A time inside a frame renders that frame, on the 30 fps clock.
  EXPECT_EQ(editor.Update((2 + 0.6) / 30.0, inputs[2]), in_order[2]);
  // On a 25 fps clock the same times fall elsewhere: 4/30 s lies inside frame 3.
  editor.Set("Frame Rate", 0.25);
  const Frame at_25 = editor.Update(4 / 30.0, inputs[4]);
  EXPECT_NE(at_25, in_order[4]);
  // The same rate in its own unit.
  const Instance native(module, kWidth, kHeight);
  native.Set("Drip Rate", 0.8);
  native.Set("Native Units", 1);
  native.Set("Drip Rate", 4);
  native.Set("Frame Rate", 25);
  EXPECT_EQ(native.Update(4 / 30.0, inputs[4]), at_25);
}

// This test program holds no libavfilter, so automatic reads its times as seconds; a host that
// counts in milliseconds says so with Time Unit, and its 200 is then 0.2 s.
TEST(Frei0rModule, TimeUnitSaysWhatTheHostsTimesCount) {
  Frei0rModule module;
  const Frame in = PatternFrame(32, 18);
  const Instance automatic(module, 32, 18);
  automatic.Set("Drip Rate", 0.8);
  const Frame at_a_fifth = automatic.Update(0.2, in);
  ASSERT_NE(at_a_fifth, automatic.Update(0.3, in));
  struct Case {
    const char* unit;
    double time;
  };
  const Case cases[] = {{"milliseconds", 200}, {"Milliseconds", 200}, {"seconds", 0.2}};
  for (const Case& c : cases) {
    const Instance told(module, 32, 18);
    told.Set("Drip Rate", 0.8);
    const char* unit = c.unit;
    module.set_param_value(told.handle, &unit, module.Index("Time Unit"));
    EXPECT_EQ(told.Update(c.time, in), at_a_fifth) << c.unit;
  }
}

TEST(Frei0rModule, StraightAlphaRoundTripsWithinOneLevel) {
  Frei0rModule module;
  constexpr int kWidth = 21;
  constexpr int kHeight = 11;
  const Instance instance(module, kWidth, kHeight);
  // No longevity, no ripples: the effect hands its input back, so only the conversions show.
  instance.Set("Longevity (sec)", 0);
  const Frame in = PatternFrame(kWidth, kHeight, 0, true);
  const Frame out = instance.Update(0, in);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int alpha = Channel(in, kWidth, x, y, 3);
      ASSERT_EQ(Channel(out, kWidth, x, y, 3), alpha) << x << "," << y;
      for (int c = 0; c < 3; ++c) {
        // Premultiplying by zero erases the colour, so it cannot be recovered and black is
        // expected.
        if (alpha == 0) {
          EXPECT_EQ(Channel(out, kWidth, x, y, c), 0) << x << "," << y;
        } else if (alpha == 255) {
          EXPECT_EQ(Channel(out, kWidth, x, y, c), Channel(in, kWidth, x, y, c));
        } else {
          // Premultiplied colour keeps alpha / 255 of the levels, so a thin alpha loses more.
          const int tolerance = (255 + alpha - 1) / alpha;
          // The tolerance is 255 / alpha rounded up: 2 levels at alpha 128, but 255 at alpha 1,
          // where nearly all of the colour is lost.
          EXPECT_NEAR(Channel(out, kWidth, x, y, c), Channel(in, kWidth, x, y, c), tolerance)
              << x << "," << y << " alpha " << alpha;
        }
      }
    }
  }
}

// The frame as the host renders it: the effect linked into this test, driven on the simulated
// host for an opaque layer (where straight and premultiplied colour agree on the way in).
Frame HostRender(const Frame& in, int width, int height, int frame, double drip_rate) {
  simhost::Host host(&MainEntry);
  host.settings().layer_width = width;
  host.settings().layer_height = height;
  EXPECT_EQ(host.Run(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.Run(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  host.params().SetValue("Drip Rate", drip_rate);
  simhost::World layer(width, height, PF_PixelFormat_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      layer.At<PF_Pixel8>(x, y) = PF_Pixel8{static_cast<A_u_char>(Channel(in, width, x, y, 3)),
                                            static_cast<A_u_char>(Channel(in, width, x, y, 0)),
                                            static_cast<A_u_char>(Channel(in, width, x, y, 1)),
                                            static_cast<A_u_char>(Channel(in, width, x, y, 2))};
    }
  }
  const simhost::InputLayer input(std::move(layer));
  simhost::RenderRequest request;
  request.layer = &input;
  request.path = simhost::RenderPath::kSmart;
  request.time = frame;
  const simhost::RenderResult result = simhost::RenderFrame(host, request);
  EXPECT_EQ(result.err, PF_Err_NONE);
  // The effect may leave partly transparent pixels (a ring pulls in the outside at the edges),
  // which go back to straight colour as the module hands them out.
  Frame out(in.size());
  plinket_frei0r::WriteStraight(*result.output, out.data());
  return out;
}

TEST(Frei0rModule, OddSizesRenderAsTheHostRendersThem) {
  Frei0rModule module;
  struct Size {
    int width;
    int height;
  };
  // The sizes cover a single pixel, odd widths and a frame much taller than it is wide, where
  // mistakes in row length or edge handling would show.
  for (const Size size : {Size{1, 1}, Size{7, 5}, Size{33, 17}, Size{9, 64}}) {
    const Instance instance(module, size.width, size.height);
    ASSERT_NE(instance.handle, nullptr);
    instance.Set("Drip Rate", 1.0);
    const Frame in = PatternFrame(size.width, size.height, 4);
    // Both sides must describe the same render: 1.0 on the module's slider is a Drip Rate of 5.0
    // in host units. The frames are compared exactly, with no tolerance.
    EXPECT_EQ(instance.Update(4 / 30.0, in), HostRender(in, size.width, size.height, 4, 5.0))
        << size.width << " x " << size.height;
  }
}

TEST(Frei0rThread, InstancesOnSeveralThreadsRenderAsOnOne) {
  Frei0rModule module;
  struct Job {
    int width;
    int height;
    double drip_rate;
    std::vector<Frame> frames;
  };
  // The first and last jobs are identical and the others differ in size and rate, so both equal
  // and unequal instances run side by side.
  std::vector<Job> jobs = {
      {40, 24, 0.6, {}}, {33, 17, 1.0, {}}, {24, 40, 0.4, {}}, {40, 24, 0.6, {}}};
  // The module is shared by reference, but every run makes its own instance and its own input
  // frames.
  const auto run = [&module](Job& job) {
    const Instance instance(module, job.width, job.height);
    instance.Set("Drip Rate", job.drip_rate);
    job.frames.clear();
    for (int f = 0; f < 4; ++f) {
      job.frames.push_back(instance.Update(f / 30.0, PatternFrame(job.width, job.height, f)));
    }
  };
  // The copy is rendered one job after another before a thread starts, giving results that
  // concurrency cannot have affected.
  std::vector<Job> alone = jobs;
  for (Job& job : alone) {
    run(job);
  }
  std::vector<std::thread> threads;
  for (Job& job : jobs) {
    // Each thread writes only to its own Job through a reference, so jobs must not be resized
    // while the threads run.
    threads.emplace_back([&run, &job] { run(job); });
  }
  for (std::thread& thread : threads) {
    // Joining makes the finished frames visible to this thread, and destroying a thread that was
    // not joined would end the program.
    thread.join();
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    EXPECT_EQ(jobs[i].frames, alone[i].frames) << "job " << i;
  }
}

}  // namespace
}  // namespace plinket_frei0r_testing
