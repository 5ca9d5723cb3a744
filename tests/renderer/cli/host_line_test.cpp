// The frei0r hosts' control lines: controls in the units of --set written for each host and read
// back land on the same host values (the filter's own mapping both ways), the numbers as short
// as they can be; what a host cannot carry or would refuse is one UsageError.
#include <gtest/gtest.h>

#include "renderer/base/run_failure.h"
#include "renderer/cli/host_line.h"
#include "renderer/run/effect_session.h"

namespace plinket {
namespace {

using plinket_frei0r::Control;
using plinket_frei0r::ControlKind;

struct Filter {
  std::vector<Control> controls;
  ParamCatalog catalog;
};

const Filter& TheFilter() {
  static const Filter filter = [] {
    EffectSession session(PLINKET_MODULE_PATH);
    Filter made;
    made.catalog = session.SetUpParams(320, 180);
    std::vector<PF_ParamDef> defs;
    for (PF_ParamIndex index = 1; index <= session.host().params().Count(); ++index) {
      defs.push_back(session.host().params().Declared(index).value_or(PF_ParamDef{}));
    }
    made.controls = plinket_frei0r::MakeControls(defs);
    return made;
  }();
  return filter;
}

// Each given control in real units, with Light X and Light Y folded into their point (melt
// carries a point as its axes).
std::map<std::string, std::string> RealValues(Frei0rValues values, const FrameSize& size) {
  const std::vector<Control>& controls = TheFilter().controls;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].kind != ControlKind::kPointAxis || !values[i]) {
      continue;
    }
    for (std::size_t p = 0; p < controls.size(); ++p) {
      if (controls[p].kind == ControlKind::kPoint &&
          controls[p].host_index == controls[i].host_index) {
        Frei0rValue point = values[p].value_or(Frei0rValue{});
        if (!values[p]) {
          point.position = controls[p].default_position;
        }
        (controls[i].axis == 0 ? point.position.x : point.position.y) = values[i]->number;
        values[p] = point;
      }
    }
    values[i].reset();
  }
  std::map<std::string, std::string> real;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (values[i]) {
      real[controls[i].name] = RealUnits(controls, values, i, size);
    }
  }
  return real;
}

TEST(HostLine, ControlsWrittenForEachHostReadBackAsGiven) {
  const FrameSize size{320, 180};
  const std::vector<std::vector<std::string>> cases = {
      {"Drip Rate=3", "Longevity (sec)=2.5", "Light Color=#ff8000"},
      {"Displacement=-50", "Light Height=0", "Roughness=0.02", "Rippling=-360"},
      {"Light Type=Point Light", "Light Position=96,108", "Light Direction=-45", "Metal=12.5"},
      {"Light X=100", "Light Y=0", "Frame Rate=29.97", "Specular=40"},
      {"Using=AE Lights", "Scene File=/shots/a b,c:d|e'f[g].json", "Time Unit=Seconds"},
      {"Frame Rate=12.5", "Native Units=off", "Spreading=200"},
      // Beyond the sliders, and native numbers: ffmpeg and melt only.
      {"Displacement=1024", "Light Height=-100", "Light Intensity=1000"},
      {"Native Units=on", "Drip Rate=3", "Light Direction=90", "Frame Rate=25"},
  };
  for (const std::vector<std::string>& sets : cases) {
    const Frei0rValues values =
        ValuesFromSettings(TheFilter().controls, TheFilter().catalog, sets, size);
    const std::map<std::string, std::string> given = RealValues(values, size);
    for (const FilterHost host : {FilterHost::kFfmpeg, FilterHost::kGstreamer, FilterHost::kMelt}) {
      std::string line;
      try {
        line = WriteHostLine(host, TheFilter().controls, values);
      } catch (const UsageError& error) {
        // GStreamer confines numbers to 0..1: the last two cases only.
        EXPECT_EQ(host, FilterHost::kGstreamer) << sets[0] << ": " << error.what();
        EXPECT_NE(std::string(error.what()).find("0..1"), std::string::npos);
        continue;
      }
      const HostLine read = ReadHostLine(host, TheFilter().controls, {line});
      EXPECT_TRUE(read.notes.empty()) << line;
      std::map<std::string, std::string> back = RealValues(read.values, size);
      // ffmpeg's line carries every control before the last given, at its default.
      for (auto it = back.begin(); it != back.end();) {
        it = given.count(it->first) == 0 ? back.erase(it) : std::next(it);
      }
      EXPECT_EQ(back, given) << HostName(host) << ": " << line;
    }
  }
}

// Worked lines: the numbers as short as keeps the host's 16.16 value, ffmpeg's positional order
// with the defaults before the last given, each host's own spelling.
TEST(HostLine, WorkedLinesForEachHost) {
  const FrameSize size{320, 180};
  const std::vector<std::string> sets = {"Drip Rate=3", "Light Color=#ff8000",
                                         "Light Position=96,108", "Light Type=Point Light"};
  const Frei0rValues values =
      ValuesFromSettings(TheFilter().controls, TheFilter().catalog, sets, size);
  EXPECT_EQ(WriteHostLine(FilterHost::kFfmpeg, TheFilter().controls, values),
            "frei0r=filter_name=plinket:filter_params=0.6|0.166667|1|0.7|0.5|0.5|n|0.6666667|1/"
            "0.5019608/0|y|0.65|0.3/0.6");
  EXPECT_EQ(WriteHostLine(FilterHost::kGstreamer, TheFilter().controls, values),
            "frei0r-filter-plinket drip-rate=0.6 light-color-r=1 light-color-g=0.5019608 "
            "light-color-b=0 light-type=true light-position-x=0.3 light-position-Y=0.6");
  EXPECT_EQ(WriteHostLine(FilterHost::kMelt, TheFilter().controls, values),
            "-attach frei0r.plinket 'Drip Rate=0.6' 'Light Color=#ff8000' 'Light Type=1' "
            "'Light X=0.3' 'Light Y=0.6'");
  // A text with ffmpeg's separators, escaped at each of its three levels.
  const Frei0rValues scene = ValuesFromSettings(TheFilter().controls, TheFilter().catalog,
                                                {"Scene File=a:b|c,d"}, std::nullopt);
  EXPECT_EQ(WriteHostLine(FilterHost::kFfmpeg, TheFilter().controls, scene).substr(0, 7),
            "frei0r=");
  EXPECT_NE(WriteHostLine(FilterHost::kFfmpeg, TheFilter().controls, scene)
                .find("|0.3|a\\\\:b\\\\\\\\|c\\,d"),
            std::string::npos);
}

TEST(HostLine, FaultsAreOneUsageError) {
  const auto write = [](FilterHost host, const std::vector<std::string>& sets) {
    WriteHostLine(
        host, TheFilter().controls,
        ValuesFromSettings(TheFilter().controls, TheFilter().catalog, sets, std::nullopt));
  };
  for (const std::vector<std::string>& sets :
       std::vector<std::vector<std::string>>{{"Drip Rat=3"},
                                             {"Drip Rate"},
                                             {"Drip Rate=300"},
                                             {"Light Color=#ff80"},
                                             {"Light Position=10,10"},  // pixels, with no --size
                                             {"Time Unit=hours"},
                                             {"Native Units=maybe"},
                                             {"Frame Rate=0"}}) {
    EXPECT_THROW(write(FilterHost::kFfmpeg, sets), UsageError) << sets[0];
  }
  EXPECT_THROW(write(FilterHost::kGstreamer, {"Displacement=100"}), UsageError);
  for (const auto& [host, line] : std::vector<std::pair<FilterHost, std::string>>{
           {FilterHost::kFfmpeg, "frei0r=filter_name=plinket:filter_params=y"},
           {FilterHost::kFfmpeg, "frei0r=filter_name=other:filter_params=0.5"},
           {FilterHost::kFfmpeg, "scale=320:180"},
           {FilterHost::kGstreamer, "frei0r-filter-plinket drip-rat=0.5"},
           {FilterHost::kGstreamer, "frei0r-filter-plinket using=maybe"},
           {FilterHost::kMelt, "-attach frei0r.plinket 'Light Color=orange'"}}) {
    EXPECT_THROW(ReadHostLine(host, TheFilter().controls, {line}), UsageError) << line;
  }
  // What a host takes but does not hand on is a note, not a fault.
  const HostLine gst = ReadHostLine(FilterHost::kGstreamer, TheFilter().controls,
                                    {"frei0r-filter-plinket displacement=1.5"});
  EXPECT_EQ(gst.notes.size(), 1u);
  const HostLine melt = ReadHostLine(FilterHost::kMelt, TheFilter().controls,
                                     {"-attach", "frei0r.plinket", "Light Position=0.5/0.5"});
  EXPECT_EQ(melt.notes.size(), 1u);
}

}  // namespace
}  // namespace plinket
