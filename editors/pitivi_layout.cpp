/*
 * Builds a GtkBuilder file for a grid of three columns: label, widget and reset button.
 * PitiviLayout walks the panel's entries and calls one Layout method per row, and Text then puts
 * the collected parts together. Layout keeps two growing strings, one for the adjustments and one
 * for the grid's children, with a row counter and a reset counter that tie the pieces to each
 * other. Text has to come last, since it writes as many reset images as the rows have asked for.
 */
#include "editors/pitivi_layout.h"

#include <cmath>
#include <vector>

namespace plinket_editors {

namespace {

// One slider of the panel: a property, where its 0 and 1 lie in the effect's unit, and its
// default as the property's value.
struct Slider {
  // PitiviLayout fills this struct by position, so the order of the fields matters.
  std::string property;
  std::string label;
  // The ends must differ, as AddSlider divides by their distance.
  double at_zero = 0;
  double at_one = 1;
  // In the effect's unit, like the two ends; AddSlider turns it into 0..1.
  double start = 0;
  int decimals = 0;
  std::string suffix;
};

// Escapes the value, so callers pass plain text.
std::string Prop(const std::string& name, const std::string& value) {
  return "<property name=\"" + name + "\">" + XmlEscaped(value) + "</property>";
}

class Layout {
 public:
  explicit Layout(const EditorEffect& effect) : effect_(effect) {}

  void Heading(const std::string& text) {
    grid_ += "    <child>\n      <object class=\"GtkLabel\">\n";
    grid_ += "        " + Prop("visible", "True") + "\n";
    grid_ += "        " + Prop("halign", "start") + "\n";
    grid_ += "        " + Prop("margin_top", "6") + "\n";
    // Escaped twice on purpose: once as Pango markup, and again by Prop as XML. A group "A & B"
    // must reach the label as "<b>A &amp; B</b>" after the XML is read, or the markup would not
    // parse.
    grid_ += "        " + Prop("label", "<b>" + XmlEscaped(text) + "</b>") + "\n";
    grid_ += "        " + Prop("use_markup", "True") + "\n";
    grid_ += "      </object>\n" + Packing(0, 3) + "    </child>\n";
    ++row_;
  }

  // Adds a slider over 0..1 and the adjustment that holds its value. With ends -180 and 180 and a
  // start of 45, the value is (45 + 180) / 360 = 0.625.
  void AddSlider(const Slider& slider) {
    const std::string id = Id(slider.property);
    const double value = (slider.start - slider.at_zero) / (slider.at_one - slider.at_zero);
    adjustments_ +=
        "  <object class=\"GtkAdjustment\" id=\"adjustment_" + slider.property + "\">\n";
    // No lower bound is written, since a GtkAdjustment starts at 0 by itself.
    adjustments_ += "    " + Prop("upper", "1") + "\n";
    adjustments_ += "    " + Prop("value", Number(value, 6)) + "\n";
    adjustments_ += "    " + Prop("step_increment", "0.001") + "\n";
    adjustments_ += "    " + Prop("page_increment", "0.01") + "\n";
    adjustments_ += "  </object>\n";
    Label(slider.label);
    grid_ += "    <child>\n      <object class=\"GtkScale\" id=\"" + id + "\">\n";
    grid_ += "        " + Prop("visible", "True") + "\n";
    grid_ += "        " + Prop("can_focus", "True") + "\n";
    grid_ += "        " + Prop("hexpand", "True") + "\n";
    // Must match the id given to the adjustment above, which is how GtkBuilder links the two.
    grid_ += "        " + Prop("adjustment", "adjustment_" + slider.property) + "\n";
    // The scale's own number would be the bare 0..1 value, so the marks show the effect's unit
    // instead.
    grid_ += "        " + Prop("draw_value", "False") + "\n";
    grid_ += "        " + Prop("round_digits", "4") + "\n";
    grid_ += "        <marks>\n";
    for (const double mark : Marks(value)) {
      // The way back from 0..1: a mark at 0.625 between -180 and 180 reads -180 + 0.625 * 360 =
      // 45.
      const double shown = slider.at_zero + mark * (slider.at_one - slider.at_zero);
      grid_ += "          <mark value=\"" + Number(mark, 6) + "\" position=\"bottom\">" +
               XmlEscaped(Number(shown, slider.decimals) + slider.suffix) + "</mark>\n";
    }
    grid_ += "        </marks>\n";
    grid_ += "      </object>\n" + Packing(1, 1) + "    </child>\n";
    Reset(slider.property);
    ++row_;
  }

  // A switch has no room for the names of its two states, so a label beside it spells them out:
  // off is the first choice (0), on the second (1).
  void AddSwitch(const Control& control) {
    const std::string property = GstProperty(control);
    Label(control.name);
    grid_ += "    <child>\n      <object class=\"GtkBox\">\n";
    grid_ += "        " + Prop("visible", "True") + "\n";
    grid_ += "        " + Prop("spacing", "6") + "\n";
    // The switch carries the property's id, not the box around it, because the switch is the
    // widget that holds the value.
    grid_ +=
        "        <child>\n          <object class=\"GtkSwitch\" id=\"" + Id(property) + "\">\n";
    grid_ += "            " + Prop("visible", "True") + "\n";
    grid_ += "            " + Prop("halign", "start") + "\n";
    grid_ += "          </object>\n        </child>\n";
    grid_ += "        <child>\n          <object class=\"GtkLabel\">\n";
    grid_ += "            " + Prop("visible", "True") + "\n";
    grid_ += "            " +
             Prop("label", "off: " + control.choices[0] + ", on: " + control.choices[1]) + "\n";
    grid_ += "          </object>\n        </child>\n";
    grid_ += "      </object>\n" + Packing(1, 1) + "    </child>\n";
    Reset(property);
    ++row_;
  }

  void AddEntry(const Control& control) {
    const std::string property = GstProperty(control);
    Label(control.name);
    grid_ += "    <child>\n      <object class=\"GtkEntry\" id=\"" + Id(property) + "\">\n";
    grid_ += "        " + Prop("visible", "True") + "\n";
    grid_ += "        " + Prop("can_focus", "True") + "\n";
    grid_ += "        " + Prop("hexpand", "True") + "\n";
    grid_ += "        " + Prop("placeholder_text", "a scene file of lights (.json)") + "\n";
    grid_ += "      </object>\n" + Packing(1, 1) + "    </child>\n";
    Reset(property);
    ++row_;
  }

  // Adjustments and images are objects of their own beside the grid, which refers to them by id.
  std::string Text() const {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<!-- Made from the filter's control list at build time. -->\n";
    xml += "<interface>\n  <requires lib=\"gtk+\" version=\"3.0\"/>\n";
    xml += adjustments_;
    // One image per reset button, numbered as Reset counted them, since a GTK widget can have just
    // one parent.
    for (int i = 0; i < resets_; ++i) {
      xml += "  <object class=\"GtkImage\" id=\"reset_image" + std::to_string(i) + "\">\n";
      xml += "    " + Prop("visible", "True") + "\n";
      xml += "    " + Prop("icon_name", "edit-clear-all-symbolic") + "\n";
      xml += "  </object>\n";
    }
    xml += "  <object class=\"GtkGrid\" id=\"base_table\">\n";
    xml += "    " + Prop("visible", "True") + "\n";
    xml += "    " + Prop("can_focus", "False") + "\n";
    xml += "    " + Prop("border_width", "12") + "\n";
    xml += "    " + Prop("row_spacing", "6") + "\n";
    xml += "    " + Prop("column_spacing", "6") + "\n";
    xml += grid_;
    xml += "  </object>\n</interface>\n";
    return xml;
  }

 private:
  std::string Id(const std::string& property) const {
    return effect_.gst_element + "::" + property;
  }

  // Places a child in the current row, so every child of a row must be packed before row_ goes up.
  std::string Packing(int column, int width) const {
    return "      <packing>\n        " + Prop("left_attach", std::to_string(column)) +
           "\n        " + Prop("top_attach", std::to_string(row_)) + "\n        " +
           Prop("width", std::to_string(width)) + "\n      </packing>\n";
  }

  // Fills the first column and leaves row_ alone; the caller moves on once its row is complete.
  void Label(const std::string& text) {
    grid_ += "    <child>\n      <object class=\"GtkLabel\">\n";
    grid_ += "        " + Prop("visible", "True") + "\n";
    grid_ += "        " + Prop("halign", "end") + "\n";
    grid_ += "        " + Prop("label", text) + "\n";
    grid_ += "      </object>\n" + Packing(0, 1) + "    </child>\n";
  }

  // The button's id is the property's id with "::reset" added, which ties it to the widget in the
  // same row.
  void Reset(const std::string& property) {
    grid_ += "    <child>\n      <object class=\"GtkButton\" id=\"" + Id(property) + "::reset\">\n";
    grid_ += "        " + Prop("visible", "True") + "\n";
    grid_ += "        " + Prop("can_focus", "True") + "\n";
    grid_ += "        " + Prop("tooltip_text", "Reset to default") + "\n";
    // Takes the next image number; Text later writes images 0 to resets_ - 1, so each number used
    // here exists.
    grid_ += "        " + Prop("image", "reset_image" + std::to_string(resets_++)) + "\n";
    grid_ += "        " + Prop("relief", "none") + "\n";
    grid_ += "      </object>\n" + Packing(2, 1) + "    </child>\n";
  }

  // The slider's ends and its default, where that lies between them.
  static std::vector<double> Marks(double value) {
    std::vector<double> marks = {0};
    // A default at or very near an end gets no mark of its own, as its text would lie over the
    // end's: 0.625 gives three marks, 0 or 1 gives two.
    if (value > 0.001 && value < 0.999) {
      marks.push_back(value);
    }
    marks.push_back(1);
    return marks;
  }

  // Held by reference, so the effect must outlive the layout.
  const EditorEffect& effect_;
  // Kept apart from grid_ because these objects stand outside the grid in the file.
  std::string adjustments_;
  std::string grid_;
  int row_ = 0;
  int resets_ = 0;
};

}  // namespace

// Asks for the point as a whole, as its two parts are made into sliders here.
std::string PitiviLayout(const EditorEffect& effect) {
  Layout layout(effect);
  std::string group;
  for (const PanelEntry& entry : PanelControls(effect, true)) {
    const Control& control = *entry.control;
    // A heading is written when the group changes, so a group's controls must follow one another.
    // Leading entries with an empty group get none, as group starts empty.
    if (entry.group != group) {
      group = entry.group;
      layout.Heading(group);
    }
    switch (control.kind) {
      case ControlKind::kChoice:
        layout.AddSwitch(control);
        break;
      case ControlKind::kSceneFile:
        layout.AddEntry(control);
        break;
      case ControlKind::kColor: {
        // The parts are 0..1 and shown as 0..255: a red of 0.2 starts at 51, and AddSlider brings
        // it back to 0.2 for the property.
        const float parts[] = {control.default_color.r, control.default_color.g,
                               control.default_color.b};
        const char* names[] = {"Red", "Green", "Blue"};
        const char* suffixes[] = {"-r", "-g", "-b"};
        for (int i = 0; i < 3; ++i) {
          layout.AddSlider({GstProperty(control, suffixes[i]), control.name + " " + names[i], 0,
                            255, parts[i] * 255.0, 0, ""});
        }
        break;
      }
      case ControlKind::kPoint: {
        // GStreamer names the point's parts "-x" and "-Y".
        layout.AddSlider({GstProperty(control, "-x"), control.name + " X", 0, 100,
                          control.default_position.x * 100, 0, " %"});
        layout.AddSlider({GstProperty(control, "-Y"), control.name + " Y", 0, 100,
                          control.default_position.y * 100, 0, " %"});
        break;
      }
      default:
        // Uses the filter's own mapping ends, not SliderLow and SliderHigh: the property's 0 and 1
        // mean these ends, and other ones would put the marks at wrong places.
        layout.AddSlider({GstProperty(control), control.name, control.at_zero, control.at_one,
                          NativeDefault(control), control.decimals, UnitSuffix(control)});
        break;
    }
  }
  return layout.Text();
}

}  // namespace plinket_editors
