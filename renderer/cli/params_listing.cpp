/*
 * Lists the catalog's controls as an aligned text table or as JSON. ListParams and ListParamsJson
 * walk the catalog in the same order: layers are left out, and a group's end yields no entry but
 * closes the group. The table shows nesting by indentation and the JSON by the name of the
 * innermost open group. Describe formats one control as a Row of text, and ListParams pads the
 * columns once it has all the rows.
 */
#include "renderer/cli/params_listing.h"

#include <algorithm>
#include <cstdio>

namespace plinket {

namespace {

struct Row {
  std::string name, type, range, slider, dephault, notes;
};

std::string Span(double low, double high) {
  return FormatNumber(low) + " to " + FormatNumber(high);
}

// A fixed slider's numbers at the precision its control shows them.
std::string SliderSpan(double low, double high, int precision) {
  return FormatNumberAt(low, precision) + " to " + FormatNumberAt(high, precision);
}

// Same form as --set accepts for a colour: 255,200,80 gives #ffc850, which with its terminator
// takes 8 of the 16 bytes.
std::string Hex(const PF_Pixel& color) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", color.red, color.green, color.blue);
  return text;
}

// Cells that do not apply to the type stay empty; a group's start gets just its name, its type and
// perhaps a note.
Row Describe(const ParamInfo& param, int depth) {
  Row row;
  row.name = std::string(static_cast<std::size_t>(depth) * 2, ' ') + param.name;
  row.type = param.TypeName();
  switch (param.type) {
    case PF_Param_FIX_SLIDER:
      row.range = SliderSpan(param.valid_min, param.valid_max, param.precision);
      row.slider = SliderSpan(param.slider_min, param.slider_max, param.precision);
      row.dephault = FormatNumberAt(param.default_value, param.precision);
      break;
    case PF_Param_ANGLE:
      row.range = param.Bounded() ? Span(param.valid_min, param.valid_max) : "any";
      row.dephault = FormatNumber(param.default_value) + " deg";
      break;
    case PF_Param_POPUP: {
      row.range = "1 to " + std::to_string(param.choices.size());
      // The default counts from 1. A negative one becomes a huge index in the cast, so it fails
      // the range test just as 0 does, and the bare number is shown without a name.
      const std::size_t index = static_cast<std::size_t>(param.default_choice);
      row.dephault =
          std::to_string(param.default_choice) + (index >= 1 && index <= param.choices.size()
                                                      ? " (" + param.choices[index - 1] + ")"
                                                      : std::string());
      // Two choices A and B give "choices: 1 A | 2 B", the numbers being those --set accepts.
      for (std::size_t i = 0; i < param.choices.size(); ++i) {
        row.notes +=
            (i == 0 ? "choices: " : " | ") + std::to_string(i + 1) + " " + param.choices[i];
      }
      break;
    }
    case PF_Param_COLOR:
      row.range = "0 to 255 each";
      row.dephault = std::to_string(param.default_color.red) + "," +
                     std::to_string(param.default_color.green) + "," +
                     std::to_string(param.default_color.blue) + " (" + Hex(param.default_color) +
                     ")";
      break;
    case PF_Param_POINT:
      row.range = "x,y pixels";
      row.dephault = FormatNumber(param.default_x_percent) + "%," +
                     FormatNumber(param.default_y_percent) + "% of the layer";
      break;
    default:
      break;
  }
  if (param.TakesValue() && !param.CanAnimate()) {
    row.notes += (row.notes.empty() ? "" : "; ") + std::string("cannot be animated");
  }
  // Tested for groups too, unlike starts_disabled in the JSON, which is written only for controls
  // that take a value.
  if ((param.ui_flags & PF_PUI_DISABLED) != 0) {
    row.notes += (row.notes.empty() ? "" : "; ") + std::string("starts disabled");
  }
  return row;
}

}  // namespace

std::string ListParams(const ParamCatalog& catalog) {
  // The headings are an ordinary row, so the widths below cover them as well; the notes column has
  // no heading.
  std::vector<Row> rows = {{"Name", "Type", "Range", "Slider", "Default", ""}};
  int depth = 0;
  for (const ParamInfo& param : catalog.All()) {
    if (param.type == PF_Param_LAYER) {
      continue;
    }
    if (param.type == PF_Param_GROUP_END) {
      // A group end without a start leaves the depth at 0; a negative depth would turn into an
      // enormous indent in Describe.
      depth = std::max(0, depth - 1);
      continue;
    }
    // The group's own row is added before the depth rises, so it stands at its parent's level and
    // its members two spaces further in.
    rows.push_back(Describe(param, depth));
    if (param.type == PF_Param_GROUP_START) {
      ++depth;
    }
  }
  std::size_t widths[5] = {};
  for (const Row& row : rows) {
    // Notes are not measured: they come last and are not padded.
    const std::string* cells[5] = {&row.name, &row.type, &row.range, &row.slider, &row.dephault};
    for (int i = 0; i < 5; ++i) {
      widths[i] = std::max(widths[i], cells[i]->size());
    }
  }
  std::string text;
  for (const Row& row : rows) {
    const std::string* cells[6] = {&row.name,   &row.type,     &row.range,
                                   &row.slider, &row.dephault, &row.notes};
    std::string line;
    for (int i = 0; i < 6; ++i) {
      // Each padded cell is filled to its column's width plus two: a cell of 4 in a column of 10
      // gets 8 spaces.
      line += *cells[i];
      if (i < 5) {
        line += std::string(widths[i] - cells[i]->size() + 2, ' ');
      }
    }
    // Rows without notes would otherwise end in the padding of the column before.
    while (!line.empty() && line.back() == ' ') {
      line.pop_back();
    }
    text += line + "\n";
  }
  return text;
}

nlohmann::json ListParamsJson(const ParamCatalog& catalog) {
  nlohmann::json controls = nlohmann::json::array();
  // The names of the groups open at this point, outermost first.
  std::vector<std::string> groups;
  for (const ParamInfo& param : catalog.All()) {
    if (param.type == PF_Param_LAYER) {
      continue;
    }
    if (param.type == PF_Param_GROUP_END) {
      // pop_back on an empty vector is undefined, so an end without a start is ignored.
      if (!groups.empty()) {
        groups.pop_back();
      }
      continue;
    }
    // The index is the catalog's own, not a count of the objects written, so skipped entries do
    // not shift it. A control outside any group has a null group.
    nlohmann::json control = {
        {"index", param.index},
        {"name", param.name},
        {"type", param.TypeName()},
        {"group", groups.empty() ? nlohmann::json() : nlohmann::json(groups.back())}};
    // Exact values in the control's unit, for scripts; the precision is how the host rounds
    // them for display.
    switch (param.type) {
      case PF_Param_FIX_SLIDER:
        control["range"] = {param.valid_min, param.valid_max};
        control["slider"] = {param.slider_min, param.slider_max};
        control["default"] = param.default_value;
        control["precision"] = param.precision;
        break;
      case PF_Param_ANGLE:
        // An angle without limits has a null range, where the table says "any".
        control["range"] =
            param.Bounded() ? nlohmann::json{param.valid_min, param.valid_max} : nlohmann::json();
        control["default"] = param.default_value;
        break;
      case PF_Param_POPUP:
        control["choices"] = param.choices;
        control["default"] = param.default_choice;
        break;
      case PF_Param_COLOR:
        control["default"] = {param.default_color.red, param.default_color.green,
                              param.default_color.blue};
        break;
      case PF_Param_POINT:
        // Percentages of the layer, under a key of their own because --set takes a point in
        // pixels.
        control["default_percent"] = {param.default_x_percent, param.default_y_percent};
        break;
      default:
        break;
    }
    // Both keys are absent, not false, for entries that take no value, such as a group.
    if (param.TakesValue()) {
      control["animatable"] = param.CanAnimate();
      control["starts_disabled"] = (param.ui_flags & PF_PUI_DISABLED) != 0;
    }
    controls.push_back(control);
    // Pushed after the group's own object is built, so that object names the enclosing group and
    // not itself.
    if (param.type == PF_Param_GROUP_START) {
      groups.push_back(param.name);
    }
  }
  return controls;
}

}  // namespace plinket
