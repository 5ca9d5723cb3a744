/*
 * Writes the two QML files of the filter as strings: a short metadata file and the panel.
 * ShotcutUi walks the panel's entries, and each Add function appends to three parts of a Panel at
 * once: the widgets, the code that loads them from the filter, and the code that sets a new
 * filter's defaults. ShotcutUi then sets these parts into the functions that run them. In the
 * panel, user edits go through setParameter and filter values come back through setControls, with
 * blockUpdate keeping a load from being written back as an edit. Widgets are tied together by ids
 * that come from a control's place in the effect's list.
 */
#include "editors/shotcut_filter.h"

#include <cmath>

namespace plinket_editors {

namespace {

// A QML string literal.
std::string Quoted(const std::string& text) {
  // Escapes the quote and the backslash, the two characters that would end or alter the literal:
  // it's becomes 'it\'s'. Line breaks are not handled, so text must be a single line.
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  return quoted + "'";
}

// The number is the control's index in effect.controls, found from its address, so control must be
// a reference into that very vector; a copy would give a meaningless number. The fourth control is
// "control3". Names may hold spaces, which a QML id cannot.
std::string Id(const EditorEffect& effect, const Control& control) {
  return "control" + std::to_string(&control - effect.controls.data());
}

// Finds one axis of a point (0 is X, 1 is Y) by the host_index they share, or gives nullptr.
const Control* Axis(const EditorEffect& effect, const Control& point, int axis) {
  for (const Control& control : effect.controls) {
    if (control.kind == ControlKind::kPointAxis && control.host_index == point.host_index &&
        control.axis == axis) {
      return &control;
    }
  }
  return nullptr;
}

const Control* Named(const EditorEffect& effect, const std::string& name) {
  for (const Control& control : effect.controls) {
    if (control.name == name) {
      return &control;
    }
  }
  return nullptr;
}

// The number the panel starts a control at, as QML.
std::string DefaultExpression(const Control& control) {
  // A QML expression, not a number: it is evaluated in the editor, so the default follows the open
  // project. For this reason callers must insert the result without quotes.
  if (control.kind == ControlKind::kFrameRate) {
    return "profile.fps";
  }
  return Number(NativeDefault(control), ShownDecimals(control) + 2);
}

// One control's code goes to three places of the file, so each Add function fills all three
// strings together. A control left out of load would not show the filter's value.
struct Panel {
  std::string rows;
  std::string load;      // filter -> widgets
  std::string defaults;  // new filter: every control at its default
};

// Adds the slider and its undo button, the second and third cells of the grid row whose label
// ShotcutUi has written.
void AddNumber(Panel& panel, const EditorEffect& effect, const Control& control) {
  const std::string id = Id(effect, control);
  const std::string name = Quoted(control.name);
  const int decimals = ShownDecimals(control);
  panel.rows += "        Shotcut.SliderSpinner {\n";
  panel.rows += "            id: " + id + "\n";
  panel.rows += "            minimumValue: " + Number(SliderLow(control), decimals) + "\n";
  panel.rows += "            maximumValue: " + Number(SliderHigh(control), decimals) + "\n";
  panel.rows += "            decimals: " + std::to_string(decimals) + "\n";
  // One unit of the last decimal shown: 2 decimals give 0.01, none give 1.
  panel.rows += "            stepSize: " + Number(std::pow(10.0, -decimals), decimals) + "\n";
  if (!UnitSuffix(control).empty()) {
    panel.rows += "            suffix: " + Quoted(UnitSuffix(control)) + "\n";
  }
  // This handler also runs when code sets the value, as a load does; blockUpdate makes
  // setParameter ignore it then.
  panel.rows += "            onValueChanged: setParameter(" + name + ", value)\n";
  panel.rows += "        }\n\n";
  panel.rows += "        Shotcut.UndoButton {\n";
  // Setting the widget is enough, since its change handler passes the value on to the filter.
  panel.rows += "            onClicked: " + id + ".value = " + DefaultExpression(control) + "\n";
  panel.rows += "        }\n\n";
  panel.load += "        " + id + ".value = filter.getDouble(" + name + ");\n";
  panel.defaults += "            filter.set(" + name + ", " + DefaultExpression(control) + ");\n";
}

void AddChoice(Panel& panel, const EditorEffect& effect, const Control& control) {
  const std::string id = Id(effect, control);
  const std::string name = Quoted(control.name);
  // The default as a list index, split at one half like the value read back in load.
  const int start = control.default_number >= 0.5 ? 1 : 0;
  panel.rows += "        Shotcut.ComboBox {\n";
  panel.rows += "            id: " + id + "\n";
  panel.rows += "            implicitWidth: 180\n";
  panel.rows += "            model: [" + Quoted(control.choices[0]) + ", " +
                Quoted(control.choices[1]) + "]\n";
  // Activated is sent for the user's choice alone, not when code sets currentIndex, so the undo
  // button below has to call setParameter itself.
  panel.rows += "            onActivated: setParameter(" + name + ", currentIndex)\n";
  panel.rows += "        }\n\n";
  panel.rows += "        Shotcut.UndoButton {\n";
  panel.rows += "            onClicked: {\n";
  panel.rows += "                " + id + ".currentIndex = " + std::to_string(start) + ";\n";
  panel.rows += "                setParameter(" + name + ", " + std::to_string(start) + ");\n";
  panel.rows += "            }\n";
  panel.rows += "        }\n\n";
  panel.load +=
      "        " + id + ".currentIndex = filter.getDouble(" + name + ") >= 0.5 ? 1 : 0;\n";
  panel.defaults += "            filter.set(" + name + ", " + std::to_string(start) + ");\n";
}

void AddColor(Panel& panel, const EditorEffect& effect, const Control& control) {
  const std::string id = Id(effect, control);
  const std::string name = Quoted(control.name);
  // The same quoted "#rrggbb" serves the undo button and the defaults, so the two cannot differ.
  const std::string start = Quoted("#" + HexColor(control.default_color));
  panel.rows += "        Shotcut.ColorPicker {\n";
  panel.rows += "            id: " + id + "\n";
  panel.rows += "            eyedropper: false\n";
  panel.rows += "            onValueChanged: setParameter(" + name + ", value)\n";
  panel.rows += "        }\n\n";
  panel.rows += "        Shotcut.UndoButton {\n";
  // As with a slider, the change handler writes the filter.
  panel.rows += "            onClicked: " + id + ".value = " + start + "\n";
  panel.rows += "        }\n\n";
  panel.load += "        " + id + ".value = filter.get(" + name + ");\n";
  panel.defaults += "            filter.set(" + name + ", " + start + ");\n";
}

// The point has no parameter of its own here: both boxes read and write the axis controls. If
// either axis is missing, nothing is added.
void AddPoint(Panel& panel, const EditorEffect& effect, const Control& point) {
  const Control* x = Axis(effect, point, 0);
  const Control* y = Axis(effect, point, 1);
  if (x == nullptr || y == nullptr) {
    return;
  }
  // The two boxes share a layout so that they take one grid cell and the row keeps its three
  // columns.
  panel.rows += "        RowLayout {\n";
  for (const Control* axis : {x, y}) {
    const std::string id = Id(effect, *axis);
    panel.rows += "            Shotcut.DoubleSpinBox {\n";
    panel.rows += "                id: " + id + "\n";
    panel.rows += "                Layout.fillWidth: true\n";
    panel.rows += "                horizontalAlignment: Qt.AlignRight\n";
    panel.rows += "                from: " + Number(SliderLow(*axis)) + "\n";
    panel.rows += "                to: " + Number(SliderHigh(*axis)) + "\n";
    panel.rows += "                decimals: " + std::to_string(ShownDecimals(*axis)) + "\n";
    panel.rows += "                stepSize: 1\n";
    panel.rows += "                prefix: " + Quoted(axis->axis == 0 ? "X " : "Y ") + "\n";
    panel.rows += "                suffix: " + Quoted(UnitSuffix(*axis)) + "\n";
    // The box shows percent and the filter takes 0..1, so 25 is written as 25 * 0.01 = 0.25. The
    // modified signal is sent for user edits alone.
    panel.rows += "                onValueModified: setParameter(" + Quoted(axis->name) +
                  ", value * " + Number(FilterPerShown(*axis)) + ")\n";
    panel.rows += "            }\n\n";
    // The reverse of the edit: a stored 0.25 is shown as 0.25 / 0.01 = 25.
    panel.load += "        " + id + ".value = filter.getDouble(" + Quoted(axis->name) + ") / " +
                  Number(FilterPerShown(*axis)) + ";\n";
    // default_number is already the filter's number, so it is not scaled.
    panel.defaults += "            filter.set(" + Quoted(axis->name) + ", " +
                      Number(axis->default_number, 6) + ");\n";
  }
  panel.rows += "        }\n\n";
  panel.rows += "        Shotcut.UndoButton {\n";
  panel.rows += "            onClicked: {\n";
  for (const Control* axis : {x, y}) {
    const std::string id = Id(effect, *axis);
    // The box gets percent and the filter the unscaled number; both are set because a value set by
    // code does not send the modified signal.
    panel.rows += "                " + id + ".value = " + Number(NativeDefault(*axis)) + ";\n";
    panel.rows += "                setParameter(" + Quoted(axis->name) + ", " +
                  Number(axis->default_number, 6) + ");\n";
  }
  panel.rows += "            }\n";
  panel.rows += "        }\n\n";
}

// Makes two widgets with ids: the button has the control's id, which EnableRule uses, and the
// label has that id with "Name" added, which load, undo and the file dialog set.
void AddSceneFile(Panel& panel, const EditorEffect& effect, const Control& control) {
  const std::string id = Id(effect, control);
  const std::string name = Quoted(control.name);
  panel.rows += "        RowLayout {\n";
  panel.rows += "            Shotcut.Button {\n";
  panel.rows += "                id: " + id + "\n";
  panel.rows += "                text: qsTr('Open...')\n";
  // The dialog is written once in ShotcutUi, and its accepted handler stores the chosen path.
  panel.rows += "                onClicked: sceneDialog.open()\n";
  panel.rows += "            }\n\n";
  panel.rows += "            Label {\n";
  panel.rows += "                id: " + id + "Name\n";
  panel.rows += "                Layout.fillWidth: true\n";
  panel.rows += "                elide: Text.ElideLeft\n";
  panel.rows += "            }\n";
  panel.rows += "        }\n\n";
  panel.rows += "        Shotcut.UndoButton {\n";
  panel.rows += "            onClicked: {\n";
  panel.rows += "                " + id + "Name.text = '';\n";
  // A label has no handler that writes the filter, so the parameter is cleared separately.
  panel.rows += "                setParameter(" + name + ", '');\n";
  panel.rows += "            }\n";
  panel.rows += "        }\n\n";
  panel.load += "        " + id + "Name.text = filter.get(" + name + ");\n";
  panel.defaults += "            filter.set(" + name + ", '');\n";
}

std::string Label(const std::string& text) {
  return "        Label {\n            text: " + Quoted(text) +
         "\n            Layout.alignment: Qt.AlignRight\n        }\n\n";
}

std::string Heading(const std::string& text) {
  // Spans all three columns, so that the next label starts a new row.
  return "        Label {\n            text: " + Quoted(text) +
         "\n            font.bold: true\n            Layout.columnSpan: 3\n        }\n\n";
}

// The effect's own rule for the light's controls (which it applies in its parameter UI): all of
// them with its own light, the position for a point light and the direction for a distant one.
std::string EnableRule(const EditorEffect& effect) {
  // The controls are found by name; if either is missing, the rule is empty and enableControls
  // does nothing.
  const Control* source = Named(effect, "Using");
  const Control* type = Named(effect, "Light Type");
  if (source == nullptr || type == nullptr) {
    return "";
  }
  // These lines are QML and run in the panel at each edit and load. With Using at 0 and Light Type
  // at 1, own and point are both true: the position is enabled and the direction is not.
  std::string rule = "        var own = " + Id(effect, *source) + ".currentIndex === 0;\n";
  rule += "        var point = " + Id(effect, *type) + ".currentIndex === 1;\n";
  for (const Control& control : effect.controls) {
    // The source itself is left out because disabling it would keep the user from switching back.
    // Axes are left out because their point sets them below.
    if (control.group != source->group || &control == source || control.host_index == 0 ||
        control.kind == ControlKind::kPointAxis) {
      continue;
    }
    std::string when = "own";
    // The point has no widget with its id, so the rule names its two axis boxes instead.
    if (control.kind == ControlKind::kPoint) {
      when = "own && point";
      for (const int axis : {0, 1}) {
        if (const Control* part = Axis(effect, control, axis)) {
          rule += "        " + Id(effect, *part) + ".enabled = " + when + ";\n";
        }
      }
      continue;
    }
    if (control.name == "Light Direction") {
      when = "own && !point";
    }
    rule += "        " + Id(effect, control) + ".enabled = " + when + ";\n";
  }
  // The scene file is the opposite case, open when the light does not come from the effect's own
  // controls.
  if (const Control* scene = FindKind(effect, ControlKind::kSceneFile)) {
    rule += "        " + Id(effect, *scene) + ".enabled = !own;\n";
  }
  return rule;
}

}  // namespace

std::string ShotcutMeta(const EditorEffect& effect) {
  std::string qml = "// Made from the filter's control list at build time.\n";
  qml += "import QtQuick 2.0\nimport org.shotcut.qml 1.0\n\n";
  qml += "Metadata {\n";
  qml += "    type: Metadata.Filter\n";
  qml += "    name: " + Quoted(effect.name) + "\n";
  qml += "    keywords: 'rain water drops ripples waves distort light plinket'\n";
  qml += "    mlt_service: " + Quoted(effect.mlt_service) + "\n";
  // Must be the name under which the panel's file is written beside this one.
  qml += "    qml: 'ui.qml'\n";
  qml += "    icon: 'icon.png'\n";
  qml += "}\n";
  return qml;
}

std::string ShotcutUi(const EditorEffect& effect) {
  Panel panel;
  std::string group;
  // Counts headings and controls, one grid row each, for the panel's height.
  int rows = 0;
  for (const PanelEntry& entry : PanelControls(effect, true)) {
    const Control* control = entry.control;
    // The heading appears when the group differs from the previous entry's, so a group's entries
    // must be adjacent.
    if (entry.group != group) {
      group = entry.group;
      panel.rows += Heading(group);
      ++rows;
    }
    // First cell of the row. The Add function called next supplies exactly two more, widget and
    // undo button; any other number would shift all rows after it in the three columns.
    panel.rows += Label(control->name);
    ++rows;
    switch (control->kind) {
      case ControlKind::kChoice:
        AddChoice(panel, effect, *control);
        break;
      case ControlKind::kColor:
        AddColor(panel, effect, *control);
        break;
      case ControlKind::kPoint:
        AddPoint(panel, effect, *control);
        break;
      case ControlKind::kSceneFile:
        AddSceneFile(panel, effect, *control);
        break;
      default:
        AddNumber(panel, effect, *control);
        break;
    }
  }
  std::string qml = "// Made from the filter's control list at build time.\n";
  qml += "import QtQuick 2.12\nimport QtQuick.Controls 2.12\nimport QtQuick.Dialogs 1.2\n";
  qml += "import QtQuick.Layouts 1.12\nimport Shotcut.Controls 1.0 as Shotcut\n\n";
  qml += "Item {\n";
  // Starts as true, so that signals sent while the widgets are being created do not overwrite the
  // filter's values.
  qml += "    property bool blockUpdate: true\n\n";
  qml += "    function setParameter(name, value) {\n";
  qml += "        if (!blockUpdate) {\n";
  qml += "            filter.set(name, value);\n";
  // An edit may have changed Using or Light Type, so the enabled states are worked out again.
  qml += "            enableControls();\n";
  qml += "        }\n";
  qml += "    }\n\n";
  qml += "    function setControls() {\n";
  // Loading happens between the two assignments, so the change handlers it sets off write nothing
  // back.
  qml += "        blockUpdate = true;\n" + panel.load + "        blockUpdate = false;\n";
  qml += "        enableControls();\n";
  qml += "    }\n\n";
  qml += "    function enableControls() {\n" + EnableRule(effect) + "    }\n\n";
  qml += "    width: 420\n";
  // 32 pixels per row plus the grid's two margins of 8: ten rows give 336.
  qml += "    height: " + std::to_string(rows * 32 + 16) + "\n";
  qml += "    Component.onCompleted: {\n";
  // Defaults are written for a new filter alone; one that already exists keeps its stored values.
  qml += "        if (filter.isNew) {\n";
  if (const Control* units = FindKind(effect, ControlKind::kNativeUnits)) {
    qml += "            // Every number below is in the effect's own unit.\n";
    qml += "            filter.set(" + Quoted(units->name) + ", 1);\n";
  }
  qml += panel.defaults;
  qml += "        }\n";
  // Runs after the defaults, because the widgets take their values from the filter.
  qml += "        setControls();\n";
  qml += "    }\n\n";
  qml += "    GridLayout {\n";
  qml += "        columns: 3\n";
  qml += "        anchors.fill: parent\n";
  qml += "        anchors.margins: 8\n\n";
  qml += panel.rows;
  // An empty item takes up the spare height, so the rows stay together at the top.
  qml += "        Item {\n            Layout.fillHeight: true\n        }\n";
  qml += "    }\n\n";
  qml += "    FileDialog {\n";
  qml += "        id: sceneDialog\n";
  qml += "        title: qsTr('Open a scene file')\n";
  qml += "        selectMultiple: false\n";
  qml += "        selectFolder: false\n";
  qml += "        nameFilters: ['Scene files (*.json)', 'All files (*)']\n";
  qml += "        onAccepted: {\n";
  if (const Control* scene = FindKind(effect, ControlKind::kSceneFile)) {
    qml +=
        "            var path = decodeURIComponent(fileUrl.toString().replace(/^file:\\/\\//, "
        "''));\n";
    // The label is set by hand, as setParameter touches the filter and the enabled states but no
    // label.
    qml += "            " + Id(effect, *scene) + "Name.text = path;\n";
    qml += "            setParameter(" + Quoted(scene->name) + ", path);\n";
  }
  qml += "        }\n";
  qml += "    }\n\n";
  // Reloads the widgets when the filter reports a change. setControls blocks writing meanwhile, so
  // a reload does not cause another change.
  qml += "    Connections {\n";
  qml += "        function onChanged() {\n";
  qml += "            setControls();\n";
  qml += "        }\n\n";
  qml += "        target: filter\n";
  qml += "    }\n";
  qml += "}\n";
  return qml;
}

}  // namespace plinket_editors
