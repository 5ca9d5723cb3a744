/*
 * Converts between settings typed in real units, such as pixels, degrees and names, and the values
 * a frei0r host passes. ValuesFromSettings goes from NAME=VALUE texts to one optional value per
 * control, and RealUnits describes such a value as text again. The list of values runs parallel to
 * the list of controls, so one index serves both. How a slider's, angle's or rate's number is read
 * depends on the Native Units control, so both directions look that up before converting. Numbers
 * are shortened only as far as the filter would still arrive at the same setting.
 */
#include "renderer/cli/frei0r_units.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "frei0r/frame_clock.h"
#include "renderer/base/number_text.h"
#include "renderer/base/run_failure.h"
#include "renderer/cli/param_value.h"
#include "renderer/frames/frame_rate.h"
#include "suggestions/nearest_name.h"

namespace plinket {

namespace {

using plinket_frei0r::Control;
using plinket_frei0r::ControlKind;

// Points beyond this many pixels overflow the host's 16.16 point.
constexpr double kPointLimit = 32000;

// Counts in steps of 1/65536, so 0.5 becomes 32768. Two values with the same count are the same
// setting in 16.16; the result stays a double, so large values do not overflow an integer.
double Fixed(double value) {
  return std::round(value * 65536.0);
}

// The shortest decimal near exact that same() still takes for the value meant, so that a line
// reads 0.6 rather than 0.59999999999999998.
double Shortest(double exact, const std::function<bool(double)>& same) {
  // Seventeen significant digits reproduce any double, so the last round tries exact itself. The
  // return after the loop is for a test that refuses even that.
  for (int digits = 1; digits <= 17; ++digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, exact);
    const double near = std::strtod(text, nullptr);
    if (same(near)) {
      return near;
    }
  }
  return exact;
}

// Compares the ratios by cross-multiplying, so 30/1 equals 60/2 without a rounded division. The
// operands are widened first because the product can exceed 32 bits.
bool SameClock(const plinket_frei0r::FrameClock& a, const plinket_frei0r::FrameClock& b) {
  return static_cast<std::int64_t>(a.time_scale) * b.time_step ==
         static_cast<std::int64_t>(b.time_scale) * a.time_step;
}

// A point and its axes share a host_index. The result points into the given vector, which
// ValuesFromSettings relies on to work out the point's index; it is null if no point matches.
const Control* PointOf(const std::vector<Control>& controls, const Control& axis) {
  for (const Control& control : controls) {
    if (control.kind == ControlKind::kPoint && control.host_index == axis.host_index) {
      return &control;
    }
  }
  return nullptr;
}

// A word counts as a match at an edit distance of 0, the same test FindControl uses for names.
// Anything else throws, so a misspelt word never passes for off.
bool Switch(const std::string& text, const std::string& where) {
  for (const char* on : {"on", "yes", "true", "1"}) {
    if (EditDistance(Trim(text), on) == 0) {
      return true;
    }
  }
  for (const char* off : {"off", "no", "false", "0"}) {
    if (EditDistance(Trim(text), off) == 0) {
      return false;
    }
  }
  throw UsageError(where + ": \"" + text + "\" is neither on nor off");
}

// A coordinate in pixels of a frame size pixels across, as a position's fraction.
double Fraction(double pixels, int size) {
  // Half of the width, 960 of 1920, gives 0.5. A shorter fraction is accepted only if it leads
  // back to the same 16.16 pixel position.
  return Shortest(pixels / size, [&](double near) {
    return Fixed(plinket_frei0r::HostCoordinate(near, size)) == Fixed(pixels);
  });
}

// Negative coordinates and ones past the frame's edge are allowed, up to the limit inclusive.
double Pixels(const std::string& name, const std::string& text, const std::string& where) {
  const auto value = ParseNumber(Trim(text));
  if (!value) {
    throw UsageError(where + ": \"" + text + "\" is not a number of pixels for \"" + name + "\"");
  }
  if (*value < -kPointLimit || *value > kPointLimit) {
    throw UsageError(where + ": \"" + name + "\" must lie in " + FormatNumber(-kPointLimit) +
                     " to " + FormatNumber(kPointLimit));
  }
  return *value;
}

// Called only once a point or an axis is being set, so settings without either need no size. The
// reference is into the caller's optional and lasts as long as that does.
const FrameSize& NeedSize(const std::optional<FrameSize>& size, const Control& control,
                          const std::string& where) {
  if (!size) {
    throw UsageError(where + ": \"" + control.name +
                     "\" is in the frame's pixels; give the frame's size with --size WxH");
  }
  return *size;
}

// Expects levels of 0 to 255, which take two digits each.
std::string Hex(int red, int green, int blue) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", red, green, blue);
  return text;
}

// Rounds rather than truncates, so a byte stored as a float fraction comes back as itself: 153 is
// kept as about 0.6 and read as 153 again, even if the float lies slightly below.
int Level(float channel) {
  return static_cast<int>(std::lround(plinket_frei0r::HostChannel(channel) * 255.0));
}

// Pixels on a frame of that size, or without one the percentage of it.
std::string Coordinate(double fraction, int size) {
  // A size of 0 stands for an unknown frame: 0.25 then reads 25%.
  return size > 0 ? FormatNumber(plinket_frei0r::HostCoordinate(fraction, size))
                  : FormatNumber(fraction * 100) + "%";
}

}  // namespace

// Splits at the first lower-case x. A text without one leaves both numbers unset and so fails the
// same test as a bad number. The range is checked before the casts, so they cannot overflow an
// int.
FrameSize ParseFrameSize(const std::string& text, const std::string& where) {
  const std::size_t x = text.find('x');
  const auto width = x == std::string::npos ? std::nullopt : ParseInteger(text.substr(0, x));
  const auto height = x == std::string::npos ? std::nullopt : ParseInteger(text.substr(x + 1));
  if (!width || !height || *width < 1 || *height < 1 || *width > 30000 || *height > 30000) {
    throw UsageError(where + " \"" + text +
                     "\" is not a frame size (expected WxH, 1 to 30000 each, e.g. 1920x1080)");
  }
  return FrameSize{static_cast<int>(*width), static_cast<int>(*height)};
}

// Returns an index rather than a pointer because callers use it for the values too. The names
// gathered on the way are complete only when nothing matched, which is when the suggestion needs
// them.
std::size_t FindControl(const std::vector<Control>& controls, const std::string& name) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (EditDistance(Trim(name), controls[i].name) == 0) {
      return i;
    }
    names.push_back(controls[i].name);
  }
  throw UsageError("unknown control \"" + name + "\"" + DidYouMean(name, names) +
                   "; `plinket params` lists the effect's, and the filter adds Frame Rate, Scene "
                   "File, Time Unit, Light X, Light Y and Native Units");
}

// Works in two passes: the first reads each setting and the second converts the numbers that
// depend on Native Units. Controls not set stay empty, and a later setting of the same control
// replaces the earlier one.
Frei0rValues ValuesFromSettings(const std::vector<Control>& controls, const ParamCatalog& catalog,
                                const std::vector<std::string>& sets,
                                const std::optional<FrameSize>& size) {
  Frei0rValues values(controls.size());
  // Sliders, angles and Frame Rate in host units until Native Units is known.
  std::vector<std::optional<double>> host(controls.size());
  for (const std::string& set : sets) {
    const std::string where = "\"" + set + "\"";
    // Only the first '=' separates, so a scene file's path may contain more of them.
    const std::size_t equals = set.find('=');
    if (equals == std::string::npos) {
      throw UsageError(where + ": expected NAME=VALUE, such as \"Drip Rate=3\"");
    }
    const std::size_t index = FindControl(controls, set.substr(0, equals));
    const Control& control = controls[index];
    const std::string text = set.substr(equals + 1);
    Frei0rValue value = values[index].value_or(Frei0rValue{});
    switch (control.kind) {
      case ControlKind::kSlider:
      case ControlKind::kAngle:
        host[index] =
            std::get<double>(ParseParamValue(catalog.Find(control.name, where), text, where));
        break;
      case ControlKind::kChoice:
        // Choices count from 1 while the host's number is 0 or 1: the second choice becomes 1 and
        // the first 0.
        value.number =
            std::get<PopupChoice>(ParseParamValue(catalog.Find(control.name, where), text, where))
                        .choice == 2
                ? 1
                : 0;
        break;
      case ControlKind::kColor: {
        const Rgb8 rgb = ParseColor(text, where);
        value.color = {static_cast<float>(rgb.red / 255.0), static_cast<float>(rgb.green / 255.0),
                       static_cast<float>(rgb.blue / 255.0)};
        break;
      }
      case ControlKind::kPoint: {
        const FrameSize& frame = NeedSize(size, control, where);
        const PointPixels point =
            std::get<PointPixels>(ParseParamValue(catalog.Find(control.name, where), text, where));
        value.position = {Fraction(point.x, frame.width), Fraction(point.y, frame.height)};
        break;
      }
      case ControlKind::kPointAxis: {
        // The axis sets its point, which every host but melt carries as one position.
        const FrameSize& frame = NeedSize(size, control, where);
        const Control* point = PointOf(controls, control);
        const std::size_t at = static_cast<std::size_t>(point - controls.data());
        Frei0rValue moved;
        // Starts from the point's default, or from what an earlier setting left there. Setting X
        // and then Y therefore keeps both, and setting X alone leaves Y at its default.
        moved.position = point->default_position;
        moved = values[at].value_or(moved);
        const double pixels = Pixels(control.name, text, where);
        (control.axis == 0 ? moved.position.x : moved.position.y) =
            Fraction(pixels, control.axis == 0 ? frame.width : frame.height);
        values[at] = moved;
        // Skips the store below the switch, since the value belongs to the point and the axis must
        // not get an entry of its own.
        continue;
      }
      case ControlKind::kFrameRate: {
        FrameRate rate;
        try {
          rate = ParseFrameRate(text);
        } catch (const UsageError&) {
          throw UsageError(where + ": \"" + text +
                           "\" is not a rate (expected e.g. 30, 29.97 or 30000/1001)");
        }
        const double fps = rate.FramesPerSecond();
        // The host passes a rate as a single number, from which ClockForRate rebuilds the ratio. A
        // rate is refused if the rebuilt ratio is not the one typed, as the frames would then run
        // on a different clock.
        if (fps < control.lowest || fps > control.highest ||
            !SameClock(plinket_frei0r::ClockForRate(fps),
                       plinket_frei0r::FrameClock{rate.time_scale, rate.time_step})) {
          throw UsageError(where + ": the filter keeps rates of " + FormatNumber(control.lowest) +
                           " to " + FormatNumber(control.highest) +
                           " frames per second as ratios of at most 1000 in the denominator "
                           "(and the NTSC rates), not " +
                           rate.Describe());
        }
        host[index] = fps;
        break;
      }
      case ControlKind::kSceneFile:
        value.text = text;
        break;
      case ControlKind::kTimeUnit: {
        const std::string* choice = plinket_frei0r::FindChoice(control, Trim(text));
        if (choice == nullptr) {
          throw UsageError(where + ": \"" + text + "\" is none of automatic, seconds and " +
                           "milliseconds");
        }
        // Keeps the control's own spelling of the choice, not the one typed.
        value.text = *choice;
        break;
      }
      case ControlKind::kNativeUnits:
        value.number = Switch(text, where) ? 1 : 0;
        break;
    }
    // Sliders, angles and Frame Rate are stored here with their number still unset; the loop below
    // writes through this entry, so it must exist.
    values[index] = value;
  }
  // Read after all settings, so Native Units may come anywhere among them.
  const bool native = NativeUnits(controls, values);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (host[i]) {
      values[i]->number = ShortFrei0rNumber(
          controls[i], plinket_frei0r::Frei0rNumber(controls[i], *host[i], native), native);
    }
  }
  return values;
}

double ShortFrei0rNumber(const Control& control, double value, bool native) {
  const double host = plinket_frei0r::HostNumber(control, value, native);
  if (control.kind == ControlKind::kFrameRate) {
    const plinket_frei0r::FrameClock clock = plinket_frei0r::ClockForRate(host);
    return Shortest(value, [&](double near) {
      return SameClock(
          plinket_frei0r::ClockForRate(plinket_frei0r::HostNumber(control, near, native)), clock);
    });
  }
  return Shortest(value, [&](double near) {
    return Fixed(plinket_frei0r::HostNumber(control, near, native)) == Fixed(host);
  });
}

// Off unless a Native Units value is set. From 0.5 up counts as on, as in RealUnits.
bool NativeUnits(const std::vector<Control>& controls, const Frei0rValues& values) {
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].kind == ControlKind::kNativeUnits && values[i]) {
      return values[i]->number >= 0.5;
    }
  }
  return false;
}

// The value at index must be set. The whole list is needed because Native Units, another entry,
// decides how the number is read.
std::string RealUnits(const std::vector<Control>& controls, const Frei0rValues& values,
                      std::size_t index, const std::optional<FrameSize>& size) {
  const Control& control = controls[index];
  const Frei0rValue& value = *values[index];
  const bool native = NativeUnits(controls, values);
  switch (control.kind) {
    case ControlKind::kSlider:
    case ControlKind::kAngle: {
      const double host = plinket_frei0r::HostNumber(control, value.number, native);
      const double unclamped = plinket_frei0r::UnclampedHostNumber(control, value.number, native);
      std::string text = FormatNumberAt(host, control.decimals);
      if (control.kind == ControlKind::kAngle) {
        text += " degrees";
      }
      // Compared in 16.16 so that rounding noise brings no note. With a range of 0 to 10 and no
      // decimals, a value meaning 12 reads "10 (12 is beyond 0 to 10; the filter takes 10)".
      if (Fixed(unclamped) != Fixed(host)) {
        text += " (" + FormatNumber(unclamped) + " is beyond " + FormatNumber(control.lowest) +
                " to " + FormatNumber(control.highest) + "; the filter takes " +
                FormatNumber(host) + ")";
      }
      return text;
    }
    case ControlKind::kChoice:
      // HostChoice counts from 1, the list of choices from 0.
      return control
          .choices[static_cast<std::size_t>(plinket_frei0r::HostChoice(value.number) - 1)];
    case ControlKind::kColor: {
      const int red = Level(value.color.r);
      const int green = Level(value.color.g);
      const int blue = Level(value.color.b);
      std::string text = std::to_string(red) + "," + std::to_string(green) + "," +
                         std::to_string(blue) + " (" + Hex(red, green, blue) + ")";
      // Tests the channels as given, since the levels above no longer show that one was out of
      // range.
      for (const float channel : {value.color.r, value.color.g, value.color.b}) {
        if (channel < 0 || channel > 1) {
          return text + " (channels beyond 0..1 are taken as 0 or 1)";
        }
      }
      return text;
    }
    case ControlKind::kPoint:
      return Coordinate(value.position.x, size ? size->width : 0) + "," +
             Coordinate(value.position.y, size ? size->height : 0) +
             (size ? "" : " of the frame (--size gives pixels)");
    case ControlKind::kPointAxis:
      // An axis carries its fraction in number, not in position; axis 0 is a share of the width,
      // the other of the height.
      return Coordinate(value.number, size ? (control.axis == 0 ? size->width : size->height) : 0) +
             (size                ? ""
              : control.axis == 0 ? " of the width"
                                  : " of the height");
    case ControlKind::kFrameRate: {
      // Describes the ratio the filter will run at, not the number passed, so a rounded NTSC rate
      // shows as its exact ratio.
      const plinket_frei0r::FrameClock clock =
          plinket_frei0r::ClockForRate(plinket_frei0r::HostNumber(control, value.number, native));
      return FrameRate{clock.time_scale, clock.time_step}.Describe() + " frames per second";
    }
    case ControlKind::kSceneFile:
      return value.text.empty() ? "(none)" : value.text;
    case ControlKind::kTimeUnit: {
      // An unknown text is reported rather than refused, because this describes values that are
      // already set.
      const std::string* choice = plinket_frei0r::FindChoice(control, value.text);
      return choice != nullptr ? *choice
                               : "\"" + value.text +
                                     "\" (none of automatic, seconds and milliseconds: the "
                                     "filter keeps automatic)";
    }
    case ControlKind::kNativeUnits:
      return value.number >= 0.5 ? "on" : "off";
  }
  return {};
}

}  // namespace plinket
