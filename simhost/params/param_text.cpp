/*
 * Converts typed text into a ControlValue according to the declared type of the control it is
 * meant for. ParseControlValue fetches the declaration from the timelines, trims the text and
 * hands it to small parsers that return an empty optional when the text does not fit; it turns
 * that into a ParamError quoting the input. Nothing is stored here, and limits are left to the
 * timelines' SetValue.
 */
#include "simhost/params/param_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace simhost {

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

namespace {

std::optional<double> NumberFrom(std::string_view text) {
  text = Trim(text);
  // std::from_chars does not accept a leading plus sign, so it is removed first.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the whole text: "12px" stops at the 'p' and is refused.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::vector<double>> NumbersFrom(std::string_view text) {
  std::vector<double> numbers;
  while (true) {
    const std::size_t comma = text.find(',');
    // Without a comma, substr takes all that remains. An empty piece fails, so "1,2," is refused,
    // while "1, 2" passes because NumberFrom trims each piece.
    const std::optional<double> number = NumberFrom(text.substr(0, comma));
    if (!number) {
      return std::nullopt;
    }
    numbers.push_back(*number);
    if (comma == std::string_view::npos) {
      return numbers;
    }
    text.remove_prefix(comma + 1);
  }
}

std::optional<PF_PixelFloat> HexColorFrom(std::string_view text) {
  if (text.size() != 7 || text.front() != '#') {
    return std::nullopt;
  }
  float channels[3];
  for (int c = 0; c < 3; ++c) {
    unsigned value = 0;
    // The digit pairs start at offsets 1, 3 and 5: "#ff8000" gives 1, 128/255 (about 0.502) and 0,
    // with alpha left opaque.
    const char* begin = text.data() + 1 + 2 * c;
    const auto [end, error] = std::from_chars(begin, begin + 2, value, 16);
    if (error != std::errc() || end != begin + 2) {
      return std::nullopt;
    }
    channels[c] = static_cast<float>(value) / 255.0f;
  }
  return Rgba(channels[0], channels[1], channels[2]);
}

}  // namespace

ControlValue ParseControlValue(const ParamTimelines& timelines, const ParamRef& param,
                               std::string_view text) {
  const PF_ParamDef def = timelines.Declaration(param);
  const std::string name = def.name;
  // Built by appending: GCC 12 at -O3 warns falsely about "\"" + std::string (its bug 105329).
  std::string quoted = "\"";
  // Copied before trimming, so the message shows the text exactly as typed.
  quoted += text;
  quoted += "\"";
  text = Trim(text);
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER:
    case PF_Param_ANGLE:
      if (const std::optional<double> number = NumberFrom(text)) {
        return *number;
      }
      throw ParamError(name + ": " + quoted + " is not a number");
    case PF_Param_POINT:
      if (const auto numbers = NumbersFrom(text); numbers && numbers->size() == 2) {
        return LayerPoint{(*numbers)[0], (*numbers)[1]};
      }
      throw ParamError(name + ": " + quoted + " is not a point (x,y in layer pixels)");
    case PF_Param_COLOR:
      if (const std::optional<PF_PixelFloat> hex = HexColorFrom(text)) {
        return *hex;
      }
      if (const auto numbers = NumbersFrom(text);
          numbers && (numbers->size() == 3 || numbers->size() == 4)) {
        const std::vector<double>& n = *numbers;
        // A channel beyond the float range has no float form; converting it is undefined.
        for (const double channel : n) {
          // Written as a negated comparison so that NaN, for which each comparison is false, is
          // refused as well.
          if (!(std::fabs(channel) <= std::numeric_limits<float>::max())) {
            throw ParamError(name + ": colour channels must be finite numbers");
          }
        }
        return Rgba(static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]),
                    n.size() == 4 ? static_cast<float>(n[3]) : 1.0f);
      }
      throw ParamError(name + ": " + quoted +
                       " is not a colour (r,g,b or r,g,b,a with channels from 0 to 1, or #rrggbb)");
    case PF_Param_POPUP: {
      // Texts are tried before numbers, so a choice labelled "3" is found by its label even when
      // it is not the third.
      for (const std::string& choice : timelines.Choices(param)) {
        if (choice == text) {
          return ChoiceName{choice};
        }
      }
      // The number is passed on as typed; whether it is whole and within the list is checked when
      // it is set.
      if (const std::optional<double> number = NumberFrom(text)) {
        return *number;
      }
      std::string list;
      for (const std::string& choice : timelines.Choices(param)) {
        list += (list.empty() ? "" : ", ") + choice;
      }
      throw ParamError(name + ": " + quoted + " is not a choice (choices: " + list + ")");
    }
    default:
      throw ParamError(name + ": has no value to set");
  }
}

}  // namespace simhost
