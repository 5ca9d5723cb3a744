// The effect as the video editors show it, made from the frei0r filter's own control list: the
// facts every editor's description needs (the service the editors load it by, its name in their
// lists, each control's number in the effect's own unit and the range an editor's slider spans)
// so that the descriptions cannot drift from the filter.
//
// The MLT editors (Kdenlive, Shotcut, Flowblade) set the filter's numbers in the effect's own
// unit (Native Units on), since Kdenlive scales a value by a factor with no offset; they
// place the light with Light X and Light Y, since MLT hands frei0r no positions. Pitivi goes
// through GStreamer, which confines every number to 0..1, so it keeps frei0r's own mapping.
#pragma once

#include <string>
#include <vector>

#include "frei0r/controls.h"

namespace plinket_editors {

using plinket_frei0r::Control;
using plinket_frei0r::ControlKind;

struct EditorEffect {
  // The MLT service and the GStreamer element the filter is loaded as.
  std::string mlt_service;
  std::string gst_element;
  // The name the editors list it under, and its one line of description.
  std::string name;
  std::string description;
  std::string author;
  std::vector<Control> controls;
};

// The effect of the filter whose controls these are.
EditorEffect MakeEditorEffect(std::vector<Control> controls);

// The control of this kind (the first), or nullptr.
const Control* FindKind(const EditorEffect& effect, ControlKind kind);

// Whether the control is a number an editor shows on a slider.
bool IsNumber(const Control& control);

// A number control's default, and the range of an editor's slider, in the effect's own unit: a
// slider's own range, two turns for an angle, 1 to 120 frames per second for Frame Rate, and
// 0 to 100 percent of the frame for a point axis.
double NativeDefault(const Control& control);
double SliderLow(const Control& control);
double SliderHigh(const Control& control);

// The filter's number per shown number in an MLT editor: 1 in the effect's own unit, 0.01 for
// a point axis, shown in percent of the frame while the filter takes 0..1.
double FilterPerShown(const Control& control);

// The decimals an editor shows a number with (a point axis: of its percent).
int ShownDecimals(const Control& control);

// A control as an editor's panel shows it, under the heading of its group.
struct PanelEntry {
  const Control* control = nullptr;
  std::string group;
};

// The controls an editor shows, in the order a user meets them: Frame Rate first, the clock of
// all the rest; then the effect's controls in its order, in its groups, with Scene File after
// the control that chooses the scene's lights ("Using") and in its group. The point stands as
// itself when whole is set (GStreamer sets positions), as its two axes otherwise (MLT does
// not); Time Unit and Native Units are never shown.
std::vector<PanelEntry> PanelControls(const EditorEffect& effect, bool whole_point);

// The unit an editor writes after a number (" fps", "°", " %"), or empty.
std::string UnitSuffix(const Control& control);

// The name an editor shows: the control's own, and for a point axis its point's with the axis
// ("Light Position X"), where an editor shows the axes apart.
std::string ShownName(const EditorEffect& effect, const Control& control);

// GStreamer's name for a control's property, as its frei0r element makes them (lower case,
// every other character "-"); suffix "-r", "-x" and the like for a colour's or point's parts.
std::string GstProperty(const Control& control, const std::string& suffix = "");

// A frei0r colour as six hex digits, rrggbb.
std::string HexColor(const f0r_param_color_t& color);

// value with decimals places, without trailing zeros ("0.015", "20", "-45").
std::string Number(double value, int decimals = 6);

// text with &, <, > and " written as XML entities, for an element's text or an attribute.
std::string XmlEscaped(const std::string& text);

}  // namespace plinket_editors
