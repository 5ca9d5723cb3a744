// Strict parsing of the numbers typed on the command line: the whole text must be the number
// (no trailing characters, no blanks), otherwise there is no value.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "simhost/params/param_text.h"

namespace plinket {

std::optional<std::int64_t> ParseInteger(std::string_view text);
// A finite decimal number such as "2", "-0.5" or "1e3".
std::optional<double> ParseNumber(std::string_view text);

struct DecimalFraction {
  std::int64_t numerator;
  std::int64_t denominator;  // a power of ten
};
// "12.5" as 125/10; digits and one optional point only.
std::optional<DecimalFraction> ParseDecimalFraction(std::string_view text);

// Blanks around typed numbers and values are trimmed the way the host trims a control's text.
using simhost::Trim;

}  // namespace plinket
