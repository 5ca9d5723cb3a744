#include "editors/flowblade_filter.h"

#include <algorithm>
#include <cmath>

namespace plinket_editors {

namespace {

// Flowblade separates its arguments with spaces, so a name shown to the user writes its
// spaces as "!".
std::string Spaced(const std::string& text) {
  std::string spaced = text;
  std::replace(spaced.begin(), spaced.end(), ' ', '!');
  return spaced;
}

// value is a number, a colour or "" (the list's own empty file name), written as it is.
std::string Property(const std::string& name, const std::string& args, const std::string& value) {
  return "        <property name=\"" + XmlEscaped(name) + "\" args=\"" + XmlEscaped(args) + "\">" +
         value + "</property>\n";
}

std::string Entry(const EditorEffect& effect, const Control& control) {
  const std::string shown = " displayname=" + Spaced(ShownName(effect, control));
  switch (control.kind) {
    case ControlKind::kChoice:
      return Property(control.name,
                      "editor=combobox exptype=default cbopts=" + Spaced(control.choices[0]) +
                          ":0," + Spaced(control.choices[1]) + ":1" + shown,
                      Number(control.default_number));
    case ControlKind::kColor:
      return Property(control.name, "editor=color_select exptype=color" + shown,
                      "#" + HexColor(control.default_color));
    case ControlKind::kSceneFile:
      // An empty value is written as "" in Flowblade's list, as its own file choosers do.
      return Property(control.name,
                      "editor=file_select exptype=file_resource file_types=.json" + shown, "\"\"");
    default: {
      const int decimals = ShownDecimals(control);
      const double per_shown = FilterPerShown(control);
      // The ends as shown, and the same numbers for the filter, so that the two ranges map
      // onto each other exactly.
      const std::string low = Number(SliderLow(control), decimals);
      const std::string high = Number(SliderHigh(control), decimals);
      return Property(control.name,
                      "range_in=" + low + "," + high +
                          " range_out=" + Number(std::stod(low) * per_shown, decimals + 2) + "," +
                          Number(std::stod(high) * per_shown, decimals + 2) +
                          " editor=slider step=" + Number(std::pow(10.0, -decimals), decimals) +
                          " scale_digits=" + std::to_string(decimals) + shown,
                      Number(NativeDefault(control) * per_shown, decimals + 2));
    }
  }
}

}  // namespace

std::string FlowbladeFilter(const EditorEffect& effect) {
  std::string xml = "    <filter id=\"" + XmlEscaped(effect.mlt_service) + "\">\n";
  xml += "        <name>" + XmlEscaped(effect.name) + "</name>\n";
  xml += "        <group>Distort</group>\n";
  if (const Control* units = FindKind(effect, ControlKind::kNativeUnits)) {
    xml += Property(units->name, "editor=no_editor", "1");
  }
  for (const PanelEntry& entry : PanelControls(effect, false)) {
    xml += Entry(effect, *entry.control);
  }
  xml += "    </filter>\n";
  return xml;
}

}  // namespace plinket_editors
