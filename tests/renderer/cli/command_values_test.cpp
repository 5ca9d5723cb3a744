// The renderer's reading of frame rates, colours and keyframe lists: the forms a user types,
// and the faults each one reports (frame ranges and patterns: frames/frames_text_test.cpp).
#include <gtest/gtest.h>

#include "renderer/base/run_failure.h"
#include "renderer/cli/command_line.h"
#include "renderer/cli/param_settings.h"
#include "renderer/cli/param_value.h"
#include "renderer/cli/run_settings.h"
#include "renderer/frames/frame_range.h"
#include "renderer/frames/frame_rate.h"

namespace plinket {
namespace {

// Checks how typed text becomes settings, and which text is refused with a UsageError. Whole
// command lines go through ParseCommandLine, which sorts the words into options, and then
// CheckRunOptions, which turns them into values. Rates and colours are given straight to their own
// parsers. Control settings and keyframe lists go through ParseParamSettings, which needs a
// catalog to know each control's kind and range; SampleCatalog builds a fresh one for each test
// that uses it, so the tests share no state.
TEST(CommandLineText, RepeatedOptionsKeepEveryValueAndLeaveTheInputAlone) {
  const char* argv[] = {"plinket", "render",  "--set",  "Drip Rate=2", "--key", "Diffuse=0:1,1:9",
                        "--set",   "Metal=5", "in.png", "--frame",     "3",     "-q"};
  // The array has no closing null pointer as main's argv has, so the count has to bound the
  // reading.
  const CommandLine line = ParseCommandLine(static_cast<int>(std::size(argv)), argv);
  EXPECT_EQ(line.command, Command::kRender);
  EXPECT_EQ(line.options.sets, (std::vector<std::string>{"Drip Rate=2", "Metal=5"}));
  // The list is still one string at this stage; its commas are split only when the settings are
  // parsed against a catalog.
  EXPECT_EQ(line.options.keys, (std::vector<std::string>{"Diffuse=0:1,1:9"}));
  // The input follows a --set value directly, so --set must take one word each time and not
  // swallow in.png as another.
  EXPECT_EQ(line.options.input, "in.png");
  EXPECT_EQ(line.options.frame, "3");
  EXPECT_TRUE(line.options.quiet);
}

// Blanks around a number are left out by every option that takes one, as the host leaves them
// out of a control's text: " 5" is 5 for --frame as for --threads (the rate, duration, pixel
// aspect ratio and a compression's quality were refused with them).
TEST(CommandLineText, BlanksAroundANumberAreLeftOutByEveryOption) {
  // What each option's value became, as text to compare.
  const auto settled = [](const std::vector<std::string>& options) {
    // The same valid command precedes each option, so two runs differ only in the option's text.
    // The array borrows the characters of the strings in options, which the caller keeps alive
    // until the call returns.
    std::vector<const char*> argv = {"plinket", "render", "-o", "f_%04d.png"};
    for (const std::string& option : options) {
      argv.push_back(option.c_str());
    }
    const RunSettings settings = CheckRunOptions(
        ParseCommandLine(static_cast<int>(argv.size()), argv.data()).options, false);
    // Joining the settings into one string lets a single comparison also catch an option that
    // disturbs another setting. Region and chunk are optional and leave an empty field when not
    // given.
    return settings.rate.Describe() + " " + settings.frames.Describe() + " " +
           std::to_string(settings.pixel_aspect_ratio.num) + "/" +
           std::to_string(settings.pixel_aspect_ratio.den) + " " +
           std::to_string(settings.threads) + " " + std::to_string(settings.frames_at_once) + " " +
           std::to_string(settings.max_pixels) + " " +
           (settings.region ? std::to_string(settings.region->width) : "") + " " +
           (settings.chunk ? std::to_string(settings.chunk->index) : "") + " " +
           settings.files.compression;
  };
  // Each row is the option, its text with blanks and the same text without. Tabs count as blanks,
  // and so do blanks beside the commas, slashes and list items inside a value.
  const std::vector<std::vector<std::string>> blanks_and_without = {
      {"--fps", " 25 ", "25"},
      {"--fps", "\t30000 / 1001", "30000/1001"},
      {"--frame", " 5", "5"},
      {"--frames", " 1-3 , 7 ", "1-3,7"},
      {"--duration", " 2 ", "2"},
      {"--par", " 10 / 11 ", "10/11"},
      {"--threads", " 3", "3"},
      {"--frames-at-once", "2 ", "2"},
      {"--max-pixels", " 1000", "1000"},
      {"--region", " 0, 0, 8 ,8", "0,0,8,8"},
      {"--chunk", " 1 / 2", "1/2"},
  };
  for (const std::vector<std::string>& c : blanks_and_without) {
    EXPECT_EQ(settled({c[0], c[1]}), settled({c[0], c[2]})) << c[0] << " \"" << c[1] << "\"";
  }
  // Only acceptance is checked here; the resulting compression text is not compared with anything.
  EXPECT_NO_THROW(settled({"--compression", "zip: 5 "}));
  // A line's other blanks (a newline) are no blanks around a number.
  EXPECT_THROW(settled({"--frame", "5\n"}), UsageError);
}

TEST(FrameRateText, BroadcastRatesAreExactRatios) {
  struct Case {
    const char* text;
    std::uint32_t time_scale;
    std::int32_t time_step;
  };
  // The broadcast decimals are rounded names for ratios: 30000/1001 is 29.97003, so "29.97" must
  // give that and not 2997/100. Other decimals become the plain fraction, 12.5 as 25/2, and a
  // typed ratio is reduced, 60/2 to 30/1.
  const Case cases[] = {{"30", 30, 1},
                        {"25", 25, 1},
                        {"24", 24, 1},
                        {"29.97", 30000, 1001},
                        {"23.976", 24000, 1001},
                        {"12.5", 25, 2},
                        {"30000/1001", 30000, 1001},
                        {"60/2", 30, 1}};
  for (const Case& c : cases) {
    const FrameRate rate = ParseFrameRate(c.text);
    // Scale and step are compared apart because 60/2 and 30/1 are the same rate, and a quotient
    // would not show a missing reduction.
    EXPECT_EQ(rate.time_scale, c.time_scale) << c.text;
    EXPECT_EQ(rate.time_step, c.time_step) << c.text;
  }
}

TEST(FrameRateText, MalformedOrNonPositiveRatesAreUsageErrors) {
  // Covers empty text, text after the number, zero and negative rates, a zero divisor, either half
  // of a ratio missing and a second decimal point.
  for (const char* text : {"", "abc", "30fps", "0", "-24", "30/0", "1/", "/2", "2.5.1"}) {
    EXPECT_THROW(ParseFrameRate(text), UsageError) << text;
  }
}

TEST(ColorText, AcceptsChannelsOrHexAndRejectsTheRest) {
  EXPECT_EQ(ParseColor("255,200,80", "c"), (Rgb8{255, 200, 80}));
  EXPECT_EQ(ParseColor(" 0, 1 ,2 ", "c"), (Rgb8{0, 1, 2}));
  // The hex pairs are the channels in order: ff is 255, c8 is 12 x 16 + 8 = 200 and 50 is 5 x 16 =
  // 80.
  EXPECT_EQ(ParseColor("#ffc850", "c"), (Rgb8{255, 200, 80}));
  EXPECT_EQ(ParseColor("#FFC850", "c"), (Rgb8{255, 200, 80}));
  // A channel is a whole number up to 255 and there are exactly three; the hex form needs six
  // valid digits, and colour names are not known.
  for (const char* text : {"256,0,0", "1,2", "1,2,3,4", "#ffc85", "#ggc850", "red", "1.5,2,3"}) {
    EXPECT_THROW(ParseColor(text, "c"), UsageError) << text;
  }
}

// A small catalog of the kinds of control, with ranges like the effect's.
ParamCatalog SampleCatalog() {
  // The vector zeroes each definition, so fields not set below are 0. Entry 0 is the layer itself,
  // as in a host's parameter list, and the controls start at 1.
  std::vector<PF_ParamDef> defs(5);
  defs[0].param_type = PF_Param_LAYER;
  defs[1].param_type = PF_Param_FIX_SLIDER;
  std::snprintf(defs[1].name, sizeof defs[1].name, "Drip Rate");
  defs[1].u.fd.valid_min = 0;
  // Fixed sliders hold 16.16 numbers, so 100 is stored as 100 x 65536; the fault messages below
  // give the range as 0 to 100.
  defs[1].u.fd.valid_max = 100 << 16;
  defs[2].param_type = PF_Param_COLOR;
  std::snprintf(defs[2].name, sizeof defs[2].name, "Light Color");
  defs[3].param_type = PF_Param_POPUP;
  std::snprintf(defs[3].name, sizeof defs[3].name, "Light Type");
  // This flag is what makes keyframes on Light Type a fault, while a plain setting of it still
  // works.
  defs[3].flags = PF_ParamFlag_CANNOT_TIME_VARY;
  defs[3].u.pd.num_choices = 2;
  // The names are split at the bar and numbered from 1, so Point Light is choice 2; num_choices
  // has to agree with them.
  defs[3].u.pd.names = "Distant Light|Point Light";
  defs[4].param_type = PF_Param_POINT;
  std::snprintf(defs[4].name, sizeof defs[4].name, "Light Position");
  return ParamCatalog(defs);
}

TEST(ParamSettingText, KeyframeValuesKeepTheirCommas) {
  const ParamCatalog catalog = SampleCatalog();
  // Commas part both the channels and the keyframes, so 2.5 must be read as the time of a new
  // keyframe because a colon follows it, not as a fourth channel after 80.
  const std::vector<ParamSetting> settings = ParseParamSettings(
      catalog, {}, {"Light Color=0:255,200,80,2.5:#ff0000", "Light Position=1:10,20,0:5,6"},
      FrameRate{});
  ASSERT_EQ(settings.size(), 2u);
  ASSERT_EQ(settings[0].keyframes.size(), 2u);
  EXPECT_EQ(settings[0].keyframes[0].time.amount, 0.0);
  EXPECT_EQ(std::get<Rgb8>(settings[0].keyframes[0].value), (Rgb8{255, 200, 80}));
  EXPECT_EQ(settings[0].keyframes[1].time.amount, 2.5);
  EXPECT_EQ(std::get<Rgb8>(settings[0].keyframes[1].value), (Rgb8{255, 0, 0}));
  // Given out of order, kept in time order.
  ASSERT_EQ(settings[1].keyframes.size(), 2u);
  EXPECT_EQ(settings[1].keyframes[0].time.amount, 0.0);
  EXPECT_EQ(std::get<PointPixels>(settings[1].keyframes[0].value), (PointPixels{5, 6}));
}

TEST(ParamSettingText, KeyframesOnFramesLandOnThoseFramesAtAnyRate) {
  const ParamCatalog catalog = SampleCatalog();
  const FrameRate ntsc{30000, 1001};
  // Frame 1001 at 29.97 fps starts at 1001 x 1001 units; 33.4 s is 1002000, one unit before.
  const std::vector<ParamSetting> settings =
      ParseParamSettings(catalog, {}, {"Drip Rate=33.4:4,1001f:1,-2f:0"}, ntsc);
  ASSERT_EQ(settings[0].keyframes.size(), 3u);
  // A frame is 1001 units at this rate, so frame -2 is at -2002. Frames before 0 are allowed, and
  // this key, typed last, sorts first.
  EXPECT_EQ(settings[0].keyframes[0].time.HostUnits(ntsc), -2002);
  // The time in seconds is not rounded to the nearest frame, so it stays a separate keyframe from
  // frame 1001.
  EXPECT_EQ(settings[0].keyframes[1].time.HostUnits(ntsc), 1002000);
  EXPECT_EQ(settings[0].keyframes[2].time.HostUnits(ntsc), 1002001);
}

TEST(ParamSettingText, AWarningWhenEveryKeyframeLiesOnOneSideOfTheFrames) {
  const ParamCatalog catalog = SampleCatalog();
  const FrameRange frames = FrameRange::Between(1001, 1048);
  const auto warnings = [&](const std::string& key) {
    // Light Type is set without keyframes each time, so the counts below also show that a plain
    // value brings no warning.
    return KeyframeWarnings(ParseParamSettings(catalog, {"Light Type=2"}, {key}, FrameRate{}),
                            frames, FrameRate{});
  };
  // In seconds the keys end at frame 48, long before the shot's first frame.
  const std::vector<std::string> before = warnings("Light Position=0:100,200,1.6:900,200");
  ASSERT_EQ(before.size(), 1u);
  EXPECT_NE(before[0].find("\"Light Position\" lies before frame 1001, the first rendered"),
            std::string::npos)
      << before[0];
  EXPECT_NE(before[0].find("1001f:VALUE"), std::string::npos) << before[0];
  // The other side: both keys lie after the last frame, 1048.
  EXPECT_EQ(warnings("Drip Rate=1100f:1,1200f:2").size(), 1u);
  // Keys inside the frames, at their ends or around them animate the control.
  for (const char* key : {"Drip Rate=1001f:1,1048f:4", "Drip Rate=1048f:1", "Drip Rate=0:1,50:2",
                          "Drip Rate=1001f:3"}) {
    // Keys at 0 s and 50 s are frames 0 and 1500 at the default 30 fps; neither is rendered, but
    // the frames between them are, so the control still moves.
    EXPECT_TRUE(warnings(key).empty()) << key;
  }
}

TEST(ParamSettingText, ChoicesByNameOrNumberAndTheLastSetWins) {
  const ParamCatalog catalog = SampleCatalog();
  const std::vector<ParamSetting> settings = ParseParamSettings(
      catalog, {"Light Type=point light", "drip rate=3", "Drip Rate=4.5", "Light Type=2"}, {},
      FrameRate{});
  // Names match whatever their case, so four settings leave two controls, in the order each was
  // first named: Light Type, then Drip Rate.
  ASSERT_EQ(settings.size(), 2u);
  EXPECT_EQ(std::get<PopupChoice>(settings[0].value).choice, 2);
  EXPECT_EQ(std::get<double>(settings[1].value), 4.5);
}

TEST(ParamSettingText, FaultsNameTheControlTheRangeOrTheForm) {
  const ParamCatalog catalog = SampleCatalog();
  struct Case {
    std::vector<std::string> sets;
    std::vector<std::string> keys;
    const char* message;
  };
  // A key's time is compared after conversion: at the default 30 fps, 1 s and 30f are the same
  // moment and clash. Keyframe values obey the same range as plain ones, and a control may not
  // have both a value and keyframes.
  const Case cases[] = {
      {{"Drip Rat=2"}, {}, "did you mean \"Drip Rate\""},
      {{"Drip Rate=101"}, {}, "must lie in 0 to 100, not 101"},
      {{"Drip Rate=-0.5"}, {}, "must lie in 0 to 100"},
      {{"Drip Rate=fast"}, {}, "is not a number"},
      {{"Drip Rate"}, {}, "NAME=VALUE"},
      {{"Light Type=Spot Light"}, {}, "is not a choice"},
      {{"Light Type=3"}, {}, "must lie in 1 to 2"},
      {{"Light Color=300,0,0"}, {}, "0 to 255"},
      {{"Light Position=10"}, {}, "X,Y"},
      {{}, {"Drip Rate=0:1,1;2"}, "malformed keyframe \"1;2\""},
      {{}, {"Drip Rate=0:1,0:2"}, "two keyframes at 0 s"},
      {{}, {"Drip Rate=1:1,30f:2"}, "two keyframes at 1 s and frame 30"},
      {{}, {"Drip Rate=5ff:1"}, "malformed keyframe \"5ff:1\""},
      {{}, {"Drip Rate=f:1"}, "malformed keyframe \"f:1\""},
      {{}, {"Drip Rate=1:"}, "malformed keyframe"},
      {{}, {"Drip Rate=0:1000"}, "must lie in 0 to 100"},
      {{}, {"Light Type=0:1,1:2"}, "cannot be animated"},
      {{"Drip Rate=2"}, {"Drip Rate=0:1"}, "more than one"},
  };
  for (const Case& c : cases) {
    try {
      ParseParamSettings(catalog, c.sets, c.keys, FrameRate{});
      // Reached only if nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "no error, expected: " << c.message;
    } catch (const UsageError& error) {
      // Only a fragment is looked for, so the wording around it may change, but the part that
      // helps the user must stay.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace plinket
