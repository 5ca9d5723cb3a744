// The editors' descriptions as the generator writes them from the filter's controls: what each
// editor will show for the effect's controls, checked against the effect's own numbers (its
// defaults, its slider ranges, its groups), and the lines the package's scripts rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/editor_controls.h"
#include "editors/flowblade_filter.h"
#include "editors/kdenlive_effect.h"
#include "editors/pitivi_layout.h"
#include "editors/shotcut_filter.h"
#include "frei0r/module_state.h"

namespace plinket_editors {
namespace {

const EditorEffect& Effect() {
  static const EditorEffect effect = MakeEditorEffect(plinket_frei0r::TheModule().controls);
  return effect;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Each control as Kdenlive shows it: the effect's default (Kdenlive multiplies the filter's
// number by factor), its slider's range, its decimals.
TEST(EditorFiles, KdenliveShowsEachControlInTheEffectsOwnUnit) {
  const std::string xml = KdenliveEffect(Effect());
  const std::vector<std::string> expected = {
      R"(<effect LC_NUMERIC="C" tag="frei0r.plinket" id="frei0r.plinket">)",
      R"(<name>Plinket Rain</name>)",
      R"(<parameter type="fixed" name="Native Units" default="1"/>)",
      R"(name="Drip Rate" default="1" min="0" max="5" factor="1" decimals="1")",
      R"~(name="Longevity (sec)" default="1" min="0" max="6" factor="1" decimals="2")~",
      R"(name="Rippling" default="360" min="-360" max="360" factor="1" decimals="1" suffix="°")",
      R"(name="Displacement" default="20" min="-50" max="50" factor="1" decimals="1")",
      R"(name="Light Direction" default="-45" min="-360" max="360" factor="1")",
      R"(name="Roughness" default="0.015" min="0.001" max="0.25" factor="1" decimals="3")",
      R"(name="Diffuse" default="0" min="0" max="100")",
      R"(type="constant" name="Frame Rate" default="30" min="1" max="120")",
      R"(name="Light X" default="0.25" min="0" max="100" factor="100" decimals="1" suffix=" %")",
      R"(<name>Light Position Y</name>)",
      R"(<parameter type="list" name="Using" default="0" paramlist="0;1">)",
      R"(<paramlistdisplay>Distant Light,Point Light</paramlistdisplay>)",
      R"(<parameter type="color" name="Light Color" default="0xffffffff">)",
      R"(<parameter type="url" name="Scene File" filter="*.json">)",
  };
  for (const std::string& part : expected) {
    EXPECT_TRUE(Has(xml, part)) << part << "\nin\n" << xml;
  }
  // MLT sets no frei0r positions, and seconds are what it hands.
  EXPECT_FALSE(Has(xml, R"(name="Light Position")"));
  EXPECT_FALSE(Has(xml, R"(name="Time Unit")"));
}

TEST(EditorFiles, ShotcutStartsANewFilterAtTheEffectsDefaultsAndTheProjectsRate) {
  const std::string ui = ShotcutUi(Effect());
  for (const char* part :
       {"filter.set('Native Units', 1);", "filter.set('Frame Rate', profile.fps);",
        "filter.set('Displacement', 20);", "filter.set('Roughness', 0.015);",
        "filter.set('Light Direction', -45);", "filter.set('Light Color', '#ffffff');",
        "filter.set('Light X', 0.25);", "filter.set('Using', 0);",
        "text: 'Light'\n            font.bold: true",
        "text: 'Shading'\n            font.bold: true", "model: ['Distant Light', 'Point Light']",
        "nameFilters: ['Scene files (*.json)'"}) {
    EXPECT_TRUE(Has(ui, part)) << part;
  }
  const std::string meta = ShotcutMeta(Effect());
  EXPECT_TRUE(Has(meta, "mlt_service: 'frei0r.plinket'"));
  EXPECT_TRUE(Has(meta, "name: 'Plinket Rain'"));
}

// Flowblade maps range_in onto range_out: equal ranges keep the effect's own numbers.
TEST(EditorFiles, FlowbladeMapsEachSliderOntoTheSameNumbers) {
  const std::string entry = FlowbladeFilter(Effect());
  for (const char* part :
       {R"(<property name="Native Units" args="editor=no_editor">1</property>)",
        R"(name="Displacement" args="range_in=-50,50 range_out=-50,50 )",
        R"(name="Roughness" args="range_in=0.001,0.25 range_out=0.001,0.25 )",
        R"(name="Light X" args="range_in=0,100 range_out=0,1 )",
        R"(cbopts=Effect!Light:0,AE!Lights:1 displayname=Using">0</property>)",
        R"(displayname=Light!Direction">-45</property>)", "<group>Distort</group>"}) {
    EXPECT_TRUE(Has(entry, part)) << part;
  }
  // The package's scripts take out the lines from this one to the first closing line after it.
  EXPECT_EQ(entry.rfind("    <filter id=\"frei0r.plinket\">\n", 0), 0u);
  EXPECT_EQ(entry.find("</filter>"), entry.size() - std::string("</filter>\n").size());
}

// Pitivi puts GStreamer's 0..1 on the sliders; the marks say the effect's numbers.
TEST(EditorFiles, PitiviBindsEveryPropertyItShowsAndMarksItInTheEffectsUnit) {
  const std::string ui = PitiviLayout(Effect());
  for (const char* part :
       {R"(<object class="GtkAdjustment" id="adjustment_displacement">)",
        R"(<property name="value">0.7</property>)",
        R"(<mark value="0.7" position="bottom">20</mark>)",
        R"(<mark value="0" position="bottom">-50</mark>)",
        R"(<mark value="0.4375" position="bottom">-45°</mark>)",
        R"(<mark value="0.25" position="bottom">25 %</mark>)",
        R"(id="frei0r-filter-plinket::light-position-Y")",
        R"(id="frei0r-filter-plinket::light-color-g")",
        R"(<object class="GtkSwitch" id="frei0r-filter-plinket::light-type">)",
        R"(<object class="GtkEntry" id="frei0r-filter-plinket::scene-file">)",
        R"(id="frei0r-filter-plinket::longevity--sec-")", "&lt;b&gt;Shading&lt;/b&gt;"}) {
    EXPECT_TRUE(Has(ui, part)) << part;
  }
  // GStreamer sets positions: the two numbers that stand for one in MLT are not shown.
  EXPECT_FALSE(Has(ui, "::light-x\""));
  EXPECT_FALSE(Has(ui, "::native-units\""));
}

}  // namespace
}  // namespace plinket_editors
