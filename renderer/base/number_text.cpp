/*
 * Turns typed text into integers, finite doubles and exact decimal fractions, giving nullopt for
 * text that is not wholly such a number.
 */
#include "renderer/base/number_text.h"

#include <charconv>
#include <cmath>

namespace plinket {

std::optional<std::int64_t> ParseInteger(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12x" gives 12 with ptr short of
  // end; overflow comes back in error.
  if (text.empty() || error != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> ParseNumber(std::string_view text) {
  // from_chars does not take a leading '+', which people type for positive values.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  // from_chars also reads "inf" and "nan", hence the test for a finite value.
  if (text.empty() || error != std::errc() || ptr != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<DecimalFraction> ParseDecimalFraction(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if ((whole.empty() && fraction.empty()) || fraction.size() > 9) {
    return std::nullopt;
  }
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
  for (std::string_view digits : {whole, fraction}) {
    for (char c : digits) {
      // Tested before the multiplication: from at most 10^12 the next digit gives at most 10^13 +
      // 9, far inside 64 bits. A second point fails here as a non-digit.
      if (c < '0' || c > '9' || numerator > 1'000'000'000'000) {
        return std::nullopt;
      }
      numerator = numerator * 10 + (c - '0');
    }
  }
  for (std::size_t i = 0; i < fraction.size(); ++i) {
    denominator *= 10;
  }
  return DecimalFraction{numerator, denominator};
}

}  // namespace plinket
