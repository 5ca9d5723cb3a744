/*
 * Turns the text typed for a control into a ParamValue, or throws a UsageError that begins with
 * the caller's `where`. ParseParamValue picks the parser by the control's type, which also settles
 * what the variant holds: a double for sliders and angles, otherwise a PopupChoice, Rgb8 or
 * PointPixels. The parsers check the form first and the range second, and numbers come back as
 * parsed, neither clamped nor rounded to the host's units. ParseColor needs no ParamInfo, so it
 * also serves callers that have no control at hand.
 */
#include "renderer/cli/param_value.h"

#include <cctype>

#include "renderer/base/number_text.h"
#include "renderer/base/run_failure.h"
#include "suggestions/nearest_name.h"

namespace plinket {

namespace {

// Empty parts are kept so that callers can count them: "1,,2" gives three and an empty text gives
// one. The views point into the caller's characters, which must outlive them. After the last
// comma, npos - start exceeds what is left and substr stops at the end.
std::vector<std::string_view> SplitCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(Trim(text.substr(start, comma - start)));
    if (comma == std::string_view::npos) {
      return parts;
    }
    start = comma + 1;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  // tolower is undefined for a negative char, hence the step through unsigned char.
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= 'a' && lower <= 'f') {
    return lower - 'a' + 10;
  }
  return -1;
}

double ParseSliderNumber(const ParamInfo& param, const std::string& text,
                         const std::string& where) {
  const auto value = ParseNumber(Trim(text));
  if (!value) {
    throw UsageError(where + ": \"" + text + "\" is not a number for \"" + param.name + "\"");
  }
  // The host stores 16.16 fixed point, so the limits are compared in that unit: a typed value
  // that rounds onto the limit is accepted.
  const double fixed = *value * 65536.0;
  // With a maximum of 100 the limit is 6553600 units: 100.000005 comes to about 6553600.33 and
  // passes, 100.00001 to about 6553600.66 and is refused.
  if (param.Bounded() &&
      (fixed < param.valid_min * 65536.0 - 0.5 || fixed > param.valid_max * 65536.0 + 0.5)) {
    throw UsageError(where + ": \"" + param.name + "\" must lie in " +
                     FormatNumber(param.valid_min) + " to " + FormatNumber(param.valid_max) +
                     ", not " + FormatNumber(*value));
  }
  // Without a declared range the signed 32-bit store sets the limit: -32768 still fits, while
  // 32768 gives 2147483648 and is refused.
  if (!param.Bounded() && (fixed < -2147483648.0 || fixed > 2147483647.0)) {
    throw UsageError(where + ": \"" + param.name + "\" of " + FormatNumber(*value) +
                     " is beyond what the host can store");
  }
  return *value;
}

// Names are tried before numbers, so with the choices "4", "8" and "16" typing 8 picks the second
// instead of failing as position 8. The result counts from 1.
PopupChoice ParseChoice(const ParamInfo& param, const std::string& text, const std::string& where) {
  const std::string_view typed = Trim(text);
  for (std::size_t i = 0; i < param.choices.size(); ++i) {
    if (EditDistance(typed, param.choices[i]) == 0) {
      return PopupChoice{static_cast<int>(i + 1)};
    }
  }
  // A whole number outside the list gets the short range message; other text falls through to the
  // full list with a suggestion.
  if (const auto number = ParseInteger(typed)) {
    if (*number >= 1 && *number <= static_cast<std::int64_t>(param.choices.size())) {
      return PopupChoice{static_cast<int>(*number)};
    }
    throw UsageError(where + ": \"" + param.name + "\" must lie in 1 to " +
                     std::to_string(param.choices.size()) + ", not " + std::string(typed));
  }
  std::string listed;
  for (const std::string& choice : param.choices) {
    listed += (listed.empty() ? "\"" : ", \"") + choice + "\"";
  }
  throw UsageError(where + ": \"" + std::string(typed) + "\" is not a choice of \"" + param.name +
                   "\"" + DidYouMean(typed, param.choices) + "; the choices are " + listed +
                   " or their numbers 1 to " + std::to_string(param.choices.size()));
}

PointPixels ParsePoint(const ParamInfo& param, const std::string& text, const std::string& where) {
  const std::vector<std::string_view> parts = SplitCommas(text);
  // The count is tested before the indexing, so "320" or "1,2,3" leaves x and y empty and ends in
  // the same error as a malformed number.
  const auto x = parts.size() == 2 ? ParseNumber(parts[0]) : std::nullopt;
  const auto y = parts.size() == 2 ? ParseNumber(parts[1]) : std::nullopt;
  if (!x || !y) {
    throw UsageError(where + ": \"" + text + "\" is not a point for \"" + param.name +
                     "\" (expected X,Y in the input's pixels, e.g. 320,180)");
  }
  // Beyond this the host's 16.16 point would overflow.
  constexpr double kLimit = 32000;
  if (*x < -kLimit || *x > kLimit || *y < -kLimit || *y > kLimit) {
    throw UsageError(where + ": \"" + param.name + "\" coordinates must lie in " +
                     FormatNumber(-kLimit) + " to " + FormatNumber(kLimit));
  }
  return PointPixels{*x, *y};
}

}  // namespace

Rgb8 ParseColor(const std::string& text, const std::string& where) {
  const std::string_view typed = Trim(text);
  const auto bad = [&] {
    return UsageError(where + ": \"" + text +
                      "\" is not a colour (expected R,G,B with channels 0 to 255, or #rrggbb)");
  };
  if (!typed.empty() && typed.front() == '#') {
    if (typed.size() != 7) {
      throw bad();
    }
    int channels[3];
    for (int c = 0; c < 3; ++c) {
      // For "#ffc850", c = 1 reads positions 3 and 4, "c" and "8", giving 12 * 16 + 8 = 200.
      const int high = HexDigit(typed[1 + 2 * c]);
      const int low = HexDigit(typed[2 + 2 * c]);
      if (high < 0 || low < 0) {
        throw bad();
      }
      channels[c] = high * 16 + low;
    }
    return Rgb8{channels[0], channels[1], channels[2]};
  }
  const std::vector<std::string_view> parts = SplitCommas(typed);
  if (parts.size() != 3) {
    throw bad();
  }
  int channels[3];
  for (int c = 0; c < 3; ++c) {
    const auto value = ParseInteger(parts[c]);
    if (!value) {
      throw bad();
    }
    // Tested before the narrowing to int, and apart from bad(), so that the message can name the
    // channel's value.
    if (*value < 0 || *value > 255) {
      throw UsageError(where + ": colour channels must lie in 0 to 255, not " +
                       std::to_string(*value));
    }
    channels[c] = static_cast<int>(*value);
  }
  return Rgb8{channels[0], channels[1], channels[2]};
}

ParamValue ParseParamValue(const ParamInfo& param, const std::string& text,
                           const std::string& where) {
  switch (param.type) {
    case PF_Param_FIX_SLIDER:
    case PF_Param_ANGLE:
      return ParseSliderNumber(param, text, where);
    case PF_Param_POPUP:
      return ParseChoice(param, text, where);
    case PF_Param_COLOR:
      return ParseColor(text, where);
    case PF_Param_POINT:
      return ParsePoint(param, text, where);
    default:
      throw UsageError(where + ": \"" + param.name + "\" takes no value");
  }
}

}  // namespace plinket
