/*
 * Turns a list of frei0r values into the text that ffmpeg, gst-launch or melt takes to run the
 * filter, and reads such text back into values and notes. WriteHostLine and ReadHostLine pick one
 * writer or reader by host; these share the number, colour, quoting and escaping helpers. Values
 * are matched to controls by index, so both lists have to be equally long and in the same order.
 * ffmpeg takes its values by position, the other two by name. Input that cannot be read throws
 * UsageError, while settings a host would ignore become notes.
 */
#include "renderer/cli/host_line.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "renderer/base/number_text.h"
#include "renderer/base/run_failure.h"
#include "suggestions/nearest_name.h"

namespace plinket {

namespace {

using plinket_frei0r::Control;
using plinket_frei0r::ControlKind;

constexpr const char* kFilterName = "plinket";
constexpr const char* kGstElement = "frei0r-filter-plinket";
constexpr const char* kMeltService = "frei0r.plinket";

// The shortest text that reads back as the same number.
std::string NumberText(double value) {
  // to_chars without a precision gives the shortest round-trip form and ignores the locale, so the
  // decimal mark is a point everywhere. 40 characters are enough for a double written this way.
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}
// Kept apart from the double version: a colour channel 0.6f would otherwise be widened and print
// as 0.6000000238418579 instead of 0.6.
std::string NumberText(float value) {
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// A whole text as a number, as strtod reads it, or nothing.
std::optional<double> Number(const std::string& text) {
  // strtod on an empty text stops at its end, which the check below would take for a complete
  // number 0.
  if (text.empty()) {
    return std::nullopt;
  }
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Stopping early means trailing characters, as in "0.5x". Infinity and NaN are words strtod
  // accepts, and they are turned down as well.
  if (end != text.c_str() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// A colour written #rrggbb (or #aarrggbb, or 0xrrggbb[aa]), channels 0..1.
std::optional<f0r_param_color_t> HexColor(const std::string& text) {
  std::string digits;
  bool alpha_first = false;
  if (text.size() > 1 && text[0] == '#') {
    digits = text.substr(1);
    alpha_first = true;
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    digits = text.substr(2);
  }
  if ((digits.size() != 6 && digits.size() != 8) ||
      digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return std::nullopt;
  }
  // Eight digits hold an alpha that is dropped. "#80ffcc99" skips 2 digits and reads ff, cc, 99,
  // that is 1, 0.8, 0.6; "0xffcc9980" skips none and leaves the 80 at its end unread.
  const std::size_t skip = digits.size() == 8 && alpha_first ? 2 : 0;
  const auto channel = [&](std::size_t c) {
    return static_cast<float>(std::stoi(digits.substr(skip + 2 * c, 2), nullptr, 16) / 255.0);
  };
  return f0r_param_color_t{channel(0), channel(1), channel(2)};
}

std::string Hex(const f0r_param_color_t& color) {
  const auto level = [](float channel) {
    return static_cast<int>(std::lround(plinket_frei0r::HostChannel(channel) * 255.0));
  };
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", level(color.r), level(color.g), level(color.b));
  return text;
}

// A word a POSIX shell reads back as text.
std::string ShellWord(const std::string& text) {
  // An empty text needs quotes to remain a word at all. A leading # would start a comment, while
  // further in, as in NAME=#ffcc99, it is ordinary.
  const bool plain = !text.empty() && text[0] != '#' && text[0] != '~' &&
                     text.find_first_not_of(
                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                         "0123456789_./:=+,%@^#-") == std::string::npos;
  if (plain) {
    return text;
  }
  std::string quoted = "'";
  for (const char c : text) {
    // Nothing can be escaped inside single quotes, so a quote closes them, adds \' and opens them
    // again: it's becomes 'it'\''s'.
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// A shell line's words, its quotes and backslashes taken away.
std::vector<std::string> ShellWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  // Kept beside word because a quoted empty text '' is a word although word is empty.
  bool in_word = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\'') {
      const std::size_t close = line.find('\'', i + 1);
      if (close == std::string::npos) {
        throw UsageError("the line has a ' that is never closed");
      }
      word += line.substr(i + 1, close - i - 1);
      i = close;
      in_word = true;
    } else if (c == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        // Within double quotes a backslash goes away only before ", \, $ or a backquote; before
        // another character it stays in the word.
        if (line[i] == '\\' && i + 1 < line.size() &&
            std::string("\"\\$`").find(line[i + 1]) != std::string::npos) {
          ++i;
        }
        word += line[i];
      }
      if (i >= line.size()) {
        throw UsageError("the line has a \" that is never closed");
      }
      in_word = true;
    } else if (c == '\\' && i + 1 < line.size()) {
      word += line[++i];
      in_word = true;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      if (in_word) {
        words.push_back(word);
      }
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) {
    words.push_back(word);
  }
  return words;
}

// ffmpeg's escaping: a backslash before each of specials, before a backslash or a quote, and
// before blanks at either end, which ffmpeg would otherwise trim.
std::string FfmpegEscape(const std::string& text, const std::string& specials) {
  std::string escaped;
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A text of nothing but blanks has no first or last, so each blank counts as an end and gets a
    // backslash.
    const bool blank_at_end = (first == std::string::npos || i < first || i > last) &&
                              std::isspace(static_cast<unsigned char>(c));
    if (c == '\\' || c == '\'' || specials.find(c) != std::string::npos || blank_at_end) {
      escaped += '\\';
    }
    escaped += c;
  }
  return escaped;
}

// One token as ffmpeg reads it (its av_get_token): from pos up to one of terms, blanks at the
// ends trimmed, a backslash taking the next character as it is, '...' taken as it is.
std::string FfmpegToken(const std::string& text, std::size_t& pos, const std::string& terms) {
  // Callers loop on pos: it is left on the terminator, or at the end of the text, and they step
  // over it themselves.
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) {
    ++pos;
  }
  std::string token;
  std::size_t kept = 0;
  while (pos < text.size() && terms.find(text[pos]) == std::string::npos) {
    const char c = text[pos];
    if (c == '\\' && pos + 1 < text.size()) {
      token += text[pos + 1];
      pos += 2;
      kept = token.size();
    } else if (c == '\'') {
      for (++pos; pos < text.size() && text[pos] != '\''; ++pos) {
        token += text[pos];
      }
      pos += pos < text.size() ? 1 : 0;
      kept = token.size();
    } else {
      token += c;
      ++pos;
    }
  }
  while (token.size() > kept && std::isspace(static_cast<unsigned char>(token.back()))) {
    token.pop_back();
  }
  return token;
}

// GStreamer's name for a control: lower case, every other character '-'.
std::string GstName(const std::string& name) {
  // "Light Position" becomes light-position. ReadGstreamer compares names in this form too, so
  // what is written is found again.
  std::string canon;
  for (const char c : name) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    canon += (std::isalnum(static_cast<unsigned char>(lower)) != 0) ? lower : '-';
  }
  return canon;
}

// A gst-launch property value: quoted when it holds blanks or quotes.
std::string GstValue(const std::string& text) {
  // These are marks gst-launch's own parser could act on, apart from what the shell does. An empty
  // value is quoted too, giving "" rather than nothing after the equals sign.
  if (!text.empty() && text.find_first_of(" \t\"'\\!,;=") == std::string::npos) {
    return text;
  }
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  return quoted + "\"";
}

std::string GstUnquote(const std::string& text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
    return text;
  }
  std::string plain;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    // The bound keeps the closing quote out: a backslash right before it has nothing to escape and
    // is kept.
    if (text[i] == '\\' && i + 2 < text.size()) {
      ++i;
    }
    plain += text[i];
  }
  return plain;
}

// A point and its axes share one host_index, which is how they are tied together. Null means no
// point has the axis's index; WriteFfmpeg relies on finding one, so a list with an axis must hold
// its point as well.
const Control* PointOf(const std::vector<Control>& controls, const Control& axis) {
  for (const Control& control : controls) {
    if (control.kind == ControlKind::kPoint && control.host_index == axis.host_index) {
      return &control;
    }
  }
  return nullptr;
}

// The kinds whose default depends on Native Units: DefaultValue runs these through
// ShortFrei0rNumber, while the default number of another kind passes as it is.
bool Scaled(const Control& control) {
  return control.kind == ControlKind::kSlider || control.kind == ControlKind::kAngle ||
         control.kind == ControlKind::kFrameRate;
}

// A control's default as the host hands it: with Native Units on, a number in host units.
Frei0rValue DefaultValue(const Control& control, bool native) {
  Frei0rValue value;
  // default_number is a 0..1 value, so under Native Units HostNumber converts it first; otherwise
  // a filled-in default would be read in the wrong units.
  value.number =
      Scaled(control)
          ? ShortFrei0rNumber(control,
                              native ? plinket_frei0r::HostNumber(control, control.default_number)
                                     : control.default_number,
                              native)
          : control.default_number;
  value.color = control.default_color;
  value.position = control.default_position;
  value.text = control.default_text;
  return value;
}

// ffmpeg's text of a value, before its escaping.
std::string FfmpegValue(const Control& control, const Frei0rValue& value) {
  switch (control.type) {
    case F0R_PARAM_BOOL:
      return value.number >= 0.5 ? "y" : "n";
    case F0R_PARAM_COLOR:
      return NumberText(value.color.r) + "/" + NumberText(value.color.g) + "/" +
             NumberText(value.color.b);
    case F0R_PARAM_POSITION:
      return NumberText(value.position.x) + "/" + NumberText(value.position.y);
    case F0R_PARAM_STRING:
      return value.text;
    default:
      return NumberText(value.number);
  }
}

std::string WriteFfmpeg(const std::vector<Control>& controls, const Frei0rValues& values) {
  // Settled before the loop because the defaults filled in depend on it, wherever the control
  // stands in the list.
  const bool native = NativeUnits(controls, values);
  std::size_t count = 0;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    // filter_params has no names, so a value is found by its place. count reaches the last value
    // given: with entries 0 and 2 set, count is 3, entry 1 is filled in and later ones are left
    // out.
    count = values[i] ? i + 1 : count;
  }
  std::string params;
  for (std::size_t i = 0; i < count; ++i) {
    const Control& control = controls[i];
    Frei0rValue value = values[i].value_or(DefaultValue(control, native));
    if (control.kind == ControlKind::kPointAxis) {
      // The point's own coordinate, so that the axis leaves the point where it is.
      const Control* point = PointOf(controls, control);
      // PointOf points into controls, so the distance from its start is the point's index in
      // values.
      const std::size_t at = static_cast<std::size_t>(point - controls.data());
      const f0r_param_position_t position =
          values[at] ? values[at]->position : point->default_position;
      value.number = control.axis == 0 ? position.x : position.y;
    }
    params += (i == 0 ? "" : "|") + FfmpegEscape(FfmpegValue(control, value), "|");
  }
  std::string arguments = std::string("filter_name=") + kFilterName;
  // Escaping happens three times, because ffmpeg reads three levels: the graph, the options
  // between colons, the values between bars. A text value a|b becomes a\|b, then a\\|b, then
  // a\\\\|b; ReadFfmpeg takes the levels off in the opposite order. With no values the option is
  // left out.
  if (count > 0) {
    arguments += ":filter_params=" + FfmpegEscape(params, ":");
  }
  return "frei0r=" + FfmpegEscape(arguments, "[],;");
}

// GStreamer's limit is applied while writing, so that the error can explain the span in the
// control's own units. Both ends, 0 and 1, are allowed; a NaN fails both comparisons and is turned
// down too.
void CheckGstNumber(const Control& control, double value, bool native, const std::string& what) {
  if (value >= 0 && value <= 1) {
    return;
  }
  std::string meaning = native ? "with Native Units on, the number itself"
                               : "0..1 spans " + FormatNumber(control.at_zero) + " to " +
                                     FormatNumber(control.at_one);
  if (control.kind == ControlKind::kPoint || control.kind == ControlKind::kPointAxis) {
    meaning = "0..1 spans the frame";
  }
  throw UsageError("GStreamer confines the filter's numbers to 0..1, so it cannot carry " +
                   control.name + " at " + what + " (" + meaning + "); ffmpeg and melt can");
}

std::string WriteGstreamer(const std::vector<Control>& controls, const Frei0rValues& values) {
  const bool native = NativeUnits(controls, values);
  std::string line = kGstElement;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    // Properties go by name, so a control not given is left out and the element keeps its default;
    // no places have to be filled as for ffmpeg.
    if (!values[i]) {
      continue;
    }
    const Control& control = controls[i];
    const Frei0rValue& value = *values[i];
    const std::string name = GstName(control.name);
    switch (control.type) {
      case F0R_PARAM_BOOL:
        line += " " + name + "=" + (value.number >= 0.5 ? "true" : "false");
        break;
      case F0R_PARAM_COLOR:
        line += " " + name + "-r=" + NumberText(value.color.r) + " " + name +
                "-g=" + NumberText(value.color.g) + " " + name + "-b=" + NumberText(value.color.b);
        break;
      case F0R_PARAM_POSITION:
        CheckGstNumber(control, value.position.x, native, NumberText(value.position.x) + " across");
        CheckGstNumber(control, value.position.y, native, NumberText(value.position.y) + " down");
        // The frei0r plug-in names the second coordinate with a capital Y.
        line += " " + name + "-x=" + NumberText(value.position.x) + " " + name +
                "-Y=" + NumberText(value.position.y);
        break;
      case F0R_PARAM_STRING:
        // Quoted twice: GstValue for gst-launch's parser, then ShellWord around it so that the
        // shell hands those quotes on. The value a b is written as 'NAME="a b"', with the
        // control's GstName for NAME.
        line += " " + ShellWord(name + "=" + GstValue(value.text));
        break;
      default:
        CheckGstNumber(control, value.number, native, NumberText(value.number));
        line += " " + name + "=" + NumberText(value.number);
        break;
    }
  }
  return line;
}

std::string WriteMelt(const std::vector<Control>& controls, const Frei0rValues& values) {
  std::string line = std::string("-attach ") + kMeltService;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (!values[i]) {
      continue;
    }
    const Control& control = controls[i];
    const Frei0rValue& value = *values[i];
    switch (control.type) {
      case F0R_PARAM_BOOL:
        // The control's own name is written, blanks and all, so the whole NAME=VALUE is quoted as
        // one word.
        line += " " + ShellWord(control.name + "=" + (value.number >= 0.5 ? "1" : "0"));
        break;
      case F0R_PARAM_COLOR:
        line += " " + ShellWord(control.name + "=" + Hex(value.color));
        break;
      case F0R_PARAM_POSITION:
        // melt sets no positions: the point goes as its two axes.
        for (const Control& axis : controls) {
          // The shared host_index picks out the axes of this point; axis 0 takes x, another one y.
          if (axis.kind == ControlKind::kPointAxis && axis.host_index == control.host_index) {
            line +=
                " " + ShellWord(axis.name + "=" +
                                NumberText(axis.axis == 0 ? value.position.x : value.position.y));
          }
        }
        break;
      case F0R_PARAM_STRING:
        line += " " + ShellWord(control.name + "=" + value.text);
        break;
      default:
        line += " " + ShellWord(control.name + "=" + NumberText(value.number));
        break;
    }
  }
  return line;
}

// ffmpeg's reading of one value of filter_params, as its frei0r filter reads it.
Frei0rValue ReadFfmpegValue(const Control& control, const std::string& text) {
  Frei0rValue value;
  const auto refuse = [&] {
    return UsageError("ffmpeg refuses \"" + text + "\" for parameter '" + control.name + "'");
  };
  switch (control.type) {
    case F0R_PARAM_BOOL:
      if (text != "y" && text != "n") {
        throw refuse();
      }
      value.number = text == "y" ? 1 : 0;
      break;
    case F0R_PARAM_COLOR: {
      // Two slashes mean three plain numbers; a text with fewer is tried as a hex colour. The blue
      // part runs to the end of the text, so a third slash makes Number fail and the value is
      // refused.
      const std::size_t slash = text.find('/');
      const std::size_t second = slash == std::string::npos ? slash : text.find('/', slash + 1);
      if (second != std::string::npos) {
        const auto r = Number(text.substr(0, slash));
        const auto g = Number(text.substr(slash + 1, second - slash - 1));
        const auto b = Number(text.substr(second + 1));
        if (!r || !g || !b) {
          throw refuse();
        }
        value.color = {static_cast<float>(*r), static_cast<float>(*g), static_cast<float>(*b)};
      } else if (const auto hex = HexColor(text)) {
        value.color = *hex;
      } else {
        throw refuse();
      }
      break;
    }
    case F0R_PARAM_POSITION: {
      const std::size_t slash = text.find('/');
      const auto x = slash == std::string::npos ? std::nullopt : Number(text.substr(0, slash));
      const auto y = slash == std::string::npos ? std::nullopt : Number(text.substr(slash + 1));
      if (!x || !y) {
        throw refuse();
      }
      value.position = {*x, *y};
      break;
    }
    case F0R_PARAM_STRING:
      value.text = text;
      break;
    default: {
      const auto number = Number(text);
      if (!number) {
        throw refuse();
      }
      value.number = *number;
      break;
    }
  }
  return value;
}

HostLine ReadFfmpeg(const std::vector<Control>& controls, const std::string& text) {
  // The graph's filters, each "[labels]name=arguments[labels]", separated by ',' or ';'.
  std::size_t pos = 0;
  std::optional<std::string> arguments;
  // One round per filter. For "[0:v]scale=320:180,frei0r=filter_name=plinket[out]" the first round
  // skips [0:v], reads scale with 320:180 and passes the comma; the second keeps
  // filter_name=plinket and passes [out].
  while (pos < text.size()) {
    while (pos < text.size() &&
           (std::isspace(static_cast<unsigned char>(text[pos])) || text[pos] == '[')) {
      pos = text[pos] == '[' ? text.find(']', pos) : pos;
      pos = pos == std::string::npos ? text.size() : pos + 1;
    }
    const std::size_t name_end = text.find_first_of("=[],;", pos);
    const std::string name = std::string(
        Trim(text.substr(pos, name_end == std::string::npos ? std::string::npos : name_end - pos)));
    pos = name_end == std::string::npos ? text.size() : name_end;
    std::string filter_arguments;
    if (pos < text.size() && text[pos] == '=') {
      ++pos;
      // This token takes off the graph level of escaping, so a separator behind a backslash stays
      // part of the arguments. The calls further down undo the levels of ':' and '|'.
      filter_arguments = FfmpegToken(text, pos, "[],;");
    }
    if (name == "frei0r") {
      if (arguments) {
        throw UsageError("the graph has more than one frei0r filter; give the one of plinket");
      }
      arguments = filter_arguments;
    }
    while (pos < text.size() && text[pos] != ',' && text[pos] != ';') {
      pos = text[pos] == '[' ? text.find(']', pos) : pos;
      pos = pos == std::string::npos ? text.size() : pos + 1;
    }
    ++pos;
  }
  if (!arguments) {
    throw UsageError("no frei0r filter in the line (expected frei0r=filter_name=plinket:...)");
  }
  std::string filter_name;
  std::string params;
  int positional = 0;
  pos = 0;
  while (pos < arguments->size()) {
    const std::string option = FfmpegToken(*arguments, pos, ":");
    ++pos;
    const std::size_t equals = option.find('=');
    const std::string key = equals == std::string::npos ? "" : option.substr(0, equals);
    // The text before an equals sign counts as an option name only if it is made of letters,
    // digits, _ and -; otherwise the whole is a value that happens to hold an equals sign.
    const bool named = !key.empty() && key.find_first_not_of(
                                           "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                           "0123456789_-") == std::string::npos;
    const std::string value = named ? option.substr(equals + 1) : option;
    // Unnamed values go by order: in "plinket:0.5|y" the first is filter_name and the next
    // filter_params. Named ones do not advance the count.
    const std::string which = named ? key : positional++ == 0 ? "filter_name" : "filter_params";
    if (which == "filter_name") {
      filter_name = value;
    } else if (which == "filter_params") {
      params = value;
    } else {
      throw UsageError("ffmpeg's frei0r filter has no option \"" + key + "\"");
    }
  }
  // A path is accepted as well: "lib/plinket.so" gives the stem plinket. Without a slash
  // find_last_of returns npos, and npos + 1 wraps to 0, which keeps the whole name.
  std::string stem = filter_name.substr(filter_name.find_last_of('/') + 1);
  stem = stem.size() > 3 && stem.ends_with(".so") ? stem.substr(0, stem.size() - 3) : stem;
  if (stem != kFilterName) {
    throw UsageError("the frei0r filter is \"" + filter_name + "\", not plinket");
  }
  HostLine line;
  line.values.resize(controls.size());
  pos = 0;
  // Values are matched by place alone. A | at the very end adds none, since pos then stands at the
  // end; an empty place between two bars is read as an empty text, which only a string control
  // accepts.
  for (std::size_t i = 0; pos < params.size(); ++i) {
    if (i == controls.size()) {
      throw UsageError("the line has more than the filter's " + std::to_string(controls.size()) +
                       " values");
    }
    const std::string value = FfmpegToken(params, pos, "|");
    ++pos;
    line.values[i] = ReadFfmpegValue(controls[i], value);
  }
  return line;
}

HostLine ReadGstreamer(const std::vector<Control>& controls,
                       const std::vector<std::string>& words) {
  std::size_t at = 0;
  while (at < words.size() && words[at] != kGstElement) {
    ++at;
  }
  if (at == words.size()) {
    throw UsageError(std::string("no ") + kGstElement + " in the line");
  }
  HostLine line;
  line.values.resize(controls.size());
  std::vector<std::string> names;
  for (const Control& control : controls) {
    const std::string name = GstName(control.name);
    if (control.type == F0R_PARAM_COLOR) {
      names.insert(names.end(), {name + "-r", name + "-g", name + "-b"});
    } else if (control.type == F0R_PARAM_POSITION) {
      names.insert(names.end(), {name + "-x", name + "-Y"});
    } else {
      names.push_back(name);
    }
  }
  // "!" links to the next element, whose properties are not the filter's.
  for (++at; at < words.size() && words[at] != "!"; ++at) {
    const std::size_t equals = words[at].find('=');
    if (equals == std::string::npos) {
      throw UsageError("\"" + words[at] + "\" is no property=value of " + kGstElement);
    }
    const std::string name = words[at].substr(0, equals);
    const std::string value_text = GstUnquote(words[at].substr(equals + 1));
    std::size_t index = 0;
    std::string part;
    for (; index < controls.size(); ++index) {
      const std::string own = GstName(controls[index].name);
      if (name == own) {
        break;
      }
      const int type = controls[index].type;
      // A colour or point property is the control's name, a dash and one more character:
      // "light-position-Y" matches light-position with part "Y". The size test keeps a longer name
      // that merely begins alike from matching.
      if ((type == F0R_PARAM_COLOR || type == F0R_PARAM_POSITION) &&
          name.rfind(own + "-", 0) == 0 && name.size() == own.size() + 2) {
        part = name.substr(own.size() + 1);
        break;
      }
    }
    if (index == controls.size()) {
      throw UsageError(std::string(kGstElement) + " has no property \"" + name + "\"" +
                       DidYouMean(name, names));
    }
    const Control& control = controls[index];
    // Parts arrive one at a time, so each starts from what the control has so far, or from its
    // default: light-position-x=0.2 alone leaves y at the default. Passing false is enough, as
    // Native Units alters just the default's number, and a number property replaces that.
    Frei0rValue value = line.values[index].value_or(DefaultValue(control, false));
    if (control.type == F0R_PARAM_STRING) {
      value.text = value_text;
      line.values[index] = value;
      continue;
    }
    if (control.type == F0R_PARAM_BOOL) {
      std::string lower;
      for (const char c : value_text) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      if (lower == "true" || lower == "yes" || lower == "t" || lower == "1") {
        value.number = 1;
      } else if (lower == "false" || lower == "no" || lower == "f" || lower == "0") {
        value.number = 0;
      } else {
        throw UsageError("GStreamer refuses \"" + value_text + "\" for " + name +
                         ", a boolean (true or false)");
      }
      line.values[index] = value;
      continue;
    }
    const auto number = Number(value_text);
    if (!number) {
      throw UsageError("GStreamer refuses \"" + value_text + "\" for " + name + ", a number");
    }
    // Not an error: the value is noted and not stored, so the control keeps an earlier setting
    // from the same line or stays empty.
    if (*number < 0 || *number > 1) {
      line.notes.push_back("GStreamer refuses " + name + "=" + value_text +
                           " (beyond 0..1) and keeps " + control.name + " where it was");
      continue;
    }
    if (part == "r" || part == "g" || part == "b") {
      (part == "r"   ? value.color.r
       : part == "g" ? value.color.g
                     : value.color.b) = static_cast<float>(*number);
    } else if (part == "x" || part == "Y") {
      (part == "x" ? value.position.x : value.position.y) = *number;
    } else {
      value.number = *number;
    }
    line.values[index] = value;
  }
  return line;
}

HostLine ReadMelt(const std::vector<Control>& controls, const std::vector<std::string>& words) {
  std::size_t at = 0;
  while (at < words.size() && words[at] != kMeltService) {
    ++at;
  }
  if (at == words.size()) {
    throw UsageError(std::string("no ") + kMeltService + " in the line");
  }
  HostLine line;
  line.values.resize(controls.size());
  std::vector<std::string> names;
  for (const Control& control : controls) {
    names.push_back(control.name);
  }
  // The next switch ends the filter's properties; a minus sign inside a value does not, since such
  // a word begins with the name.
  for (++at; at < words.size() && !(words[at].size() > 1 && words[at][0] == '-'); ++at) {
    const std::size_t equals = words[at].find('=');
    if (equals == std::string::npos) {
      throw UsageError("\"" + words[at] + "\" is no NAME=VALUE of " + kMeltService);
    }
    const std::string name = words[at].substr(0, equals);
    const std::string value_text = words[at].substr(equals + 1);
    std::size_t index = 0;
    while (index < controls.size() && controls[index].name != name) {
      ++index;
    }
    if (index == controls.size()) {
      line.notes.push_back("\"" + name + "\" is none of the filter's controls" +
                           DidYouMean(name, names) + "; melt keeps it to itself");
      continue;
    }
    const Control& control = controls[index];
    // Starts afresh each time, unlike in ReadGstreamer, because one property holds the whole
    // value; a repeated name replaces the earlier one.
    Frei0rValue value;
    switch (control.type) {
      case F0R_PARAM_POSITION:
        line.notes.push_back("melt sets no positions, so " + control.name +
                             " stays where it was; Light X and Light Y set it");
        // This continues the loop over the words, so nothing is stored for the point.
        continue;
      case F0R_PARAM_COLOR: {
        const auto color = HexColor(value_text);
        if (!color) {
          throw UsageError("\"" + value_text + "\" for " + name +
                           " is not a colour melt reads (#rrggbb)");
        }
        value.color = *color;
        break;
      }
      case F0R_PARAM_STRING:
        value.text = value_text;
        break;
      default: {
        const auto number = Number(value_text);
        if (!number) {
          throw UsageError("\"" + value_text + "\" for " + name + " is not a number");
        }
        // A boolean is brought to 0 or 1 here, since Frei0rValue keeps booleans that way; 0.7
        // becomes 1.
        value.number = control.type == F0R_PARAM_BOOL ? (*number >= 0.5 ? 1 : 0) : *number;
        break;
      }
    }
    line.values[index] = value;
  }
  return line;
}

}  // namespace

FilterHost ParseFilterHost(const std::string& text, const std::string& where) {
  if (text == "ffmpeg") {
    return FilterHost::kFfmpeg;
  }
  if (text == "gstreamer" || text == "gst-launch-1.0") {
    return FilterHost::kGstreamer;
  }
  if (text == "melt") {
    return FilterHost::kMelt;
  }
  throw UsageError(where + " \"" + text + "\" is no host" +
                   DidYouMean(text, {"ffmpeg", "gstreamer", "melt"}) +
                   "; the hosts are ffmpeg, gstreamer and melt");
}

std::string HostName(FilterHost host) {
  switch (host) {
    case FilterHost::kFfmpeg:
      return "ffmpeg";
    case FilterHost::kGstreamer:
      return "GStreamer";
    case FilterHost::kMelt:
      return "melt";
  }
  return {};
}

// values needs an entry for each control, empty or not, as the writers index it by control. The
// last return is for a host outside the enumerators.
std::string WriteHostLine(FilterHost host, const std::vector<Control>& controls,
                          const Frei0rValues& values) {
  switch (host) {
    case FilterHost::kFfmpeg:
      return WriteFfmpeg(controls, values);
    case FilterHost::kGstreamer:
      return WriteGstreamer(controls, values);
    case FilterHost::kMelt:
      return WriteMelt(controls, values);
  }
  return {};
}

HostLine ReadHostLine(FilterHost host, const std::vector<Control>& controls,
                      const std::vector<std::string>& words) {
  // One word is taken as a whole line and split here; several words count as split already, and
  // splitting them again would take away quotes that belong to the values.
  const std::vector<std::string> split = words.size() == 1 ? ShellWords(words[0]) : words;
  switch (host) {
    case FilterHost::kFfmpeg: {
      std::string text;
      // ffmpeg's quotes and backslashes are its graph's own escaping, so the words are joined as
      // they came and FfmpegToken reads them.
      for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
      }
      return ReadFfmpeg(controls, text);
    }
    case FilterHost::kGstreamer:
      return ReadGstreamer(controls, split);
    case FilterHost::kMelt:
      return ReadMelt(controls, split);
  }
  return {};
}

std::string HostReach(FilterHost host, const std::vector<Control>& controls) {
  switch (host) {
    case FilterHost::kFfmpeg:
      return "ffmpeg hands the filter every value as written, beyond the sliders too.";
    case FilterHost::kMelt:
      return "melt hands the filter every number as written, beyond the sliders too, and colours "
             "as 8-bit levels; it sets no positions, so Light Position is reached through Light "
             "X and Light Y.";
    case FilterHost::kGstreamer:
      break;
  }
  std::string beyond;
  // Lists the scaled controls for which lowest to highest goes past at_zero to at_one, the span of
  // 0..1. With at_zero 0, at_one 10, lowest 0 and highest 50, this adds the name and "above 10".
  // The comparisons take at_zero as the lower end.
  for (const Control& control : controls) {
    if (control.kind != ControlKind::kSlider && control.kind != ControlKind::kAngle &&
        control.kind != ControlKind::kFrameRate) {
      continue;
    }
    const bool below = control.lowest < control.at_zero;
    const bool above = control.highest > control.at_one;
    if (!below && !above) {
      continue;
    }
    beyond += (beyond.empty() ? "" : ", ") + control.name +
              (below && above ? " beyond " + FormatNumber(control.at_zero) + " to " +
                                    FormatNumber(control.at_one)
               : below ? " below " + FormatNumber(control.at_zero)
                       : " above " + FormatNumber(control.at_one));
  }
  return "GStreamer confines the filter's numbers to 0..1 and refuses the rest, so it cannot "
         "reach " +
         beyond +
         ", nor a Light Position outside the frame; with Native Units on, only host numbers of "
         "0 to 1.";
}

}  // namespace plinket
