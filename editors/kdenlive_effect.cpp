/*
 * Builds the effect's XML as one string. KdenliveEffect writes the head and the hidden unit
 * switch, then has Parameter turn each panel entry into an element whose attributes depend on the
 * control's kind. Values and texts are escaped in Attribute and Element, so callers must pass them
 * raw or they would be escaped twice.
 */
#include "editors/kdenlive_effect.h"

namespace plinket_editors {

namespace {

// The leading space lets calls be chained straight after a tag's name. Just the value is escaped,
// so the name must already be valid XML.
std::string Attribute(const std::string& name, const std::string& value) {
  return " " + name + "=\"" + XmlEscaped(value) + "\"";
}

std::string Element(const std::string& name, const std::string& text) {
  return "<" + name + ">" + XmlEscaped(text) + "</" + name + ">";
}

// An empty result tells Parameter to leave the comment element out.
std::string Comment(const Control& control) {
  switch (control.kind) {
    case ControlKind::kFrameRate:
      return "Set it to the project's frame rate: the rain's frames follow it.";
    case ControlKind::kSceneFile:
      return "A scene file of lights (JSON), used when Using is AE Lights.";
    case ControlKind::kPointAxis:
      return "Where a Point Light stands, in percent of the frame.";
    default:
      return "";
  }
}

// The opening tag and the child elements grow apart, because a choice adds a child while
// attributes are still being written; the last line joins them.
std::string Parameter(const EditorEffect& effect, const Control& control) {
  std::string open = "    <parameter";
  std::string inner;
  if (IsNumber(control)) {
    const int decimals = ShownDecimals(control);
    // Keyframable, but Frame Rate is the project's and does not change.
    open += Attribute("type", control.kind == ControlKind::kFrameRate ? "constant" : "animated");
    open += Attribute("name", control.name);
    // The default is the filter's number, while min and max are the shown ones. A point axis at 37
    // percent gives 37 * 0.01 = 0.37, hence the two extra decimals, and its factor is 1 / 0.01 =
    // 100.
    open +=
        Attribute("default", Number(NativeDefault(control) * FilterPerShown(control),
                                    decimals + (control.kind == ControlKind::kPointAxis ? 2 : 0)));
    open += Attribute("min", Number(SliderLow(control), decimals));
    open += Attribute("max", Number(SliderHigh(control), decimals));
    open += Attribute("factor", Number(1 / FilterPerShown(control)));
    open += Attribute("decimals", std::to_string(decimals));
    if (!UnitSuffix(control).empty()) {
      open += Attribute("suffix", UnitSuffix(control));
    }
  } else if (control.kind == ControlKind::kChoice) {
    open += Attribute("type", "list");
    open += Attribute("name", control.name);
    open += Attribute("default", Number(control.default_number));
    open += Attribute("paramlist", "0;1");
    // The names stand in the order of the values in paramlist: the first is 0, the second 1.
    inner += "        " +
             Element("paramlistdisplay", control.choices[0] + "," + control.choices[1]) + "\n";
  } else if (control.kind == ControlKind::kColor) {
    open += Attribute("type", "color");
    open += Attribute("name", control.name);
    // The last two digits are the alpha, fixed at opaque.
    open += Attribute("default", "0x" + HexColor(control.default_color) + "ff");
  } else if (control.kind == ControlKind::kSceneFile) {
    open += Attribute("type", "url");
    open += Attribute("name", control.name);
    open += Attribute("filter", "*.json");
  }
  inner += "        " + Element("name", ShownName(effect, control)) + "\n";
  if (!Comment(control).empty()) {
    inner += "        " + Element("comment", Comment(control)) + "\n";
  }
  return open + ">\n" + inner + "    </parameter>\n";
}

}  // namespace

std::string KdenliveEffect(const EditorEffect& effect) {
  std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE kpartgui>\n";
  xml += "<effect LC_NUMERIC=\"C\"" + Attribute("tag", effect.mlt_service) +
         Attribute("id", effect.mlt_service) + ">\n";
  xml += "    " + Element("name", effect.name) + "\n";
  xml += "    " + Element("description", effect.description) + "\n";
  xml += "    " + Element("author", effect.author) + "\n";
  // Not shown: the filter reads every number below in the effect's own unit.
  if (const Control* units = FindKind(effect, ControlKind::kNativeUnits)) {
    xml += "    <parameter" + Attribute("type", "fixed") + Attribute("name", units->name) +
           Attribute("default", "1") + "/>\n";
  }
  for (const PanelEntry& entry : PanelControls(effect, false)) {
    xml += Parameter(effect, *entry.control);
  }
  xml += "</effect>\n";
  return xml;
}

}  // namespace plinket_editors
