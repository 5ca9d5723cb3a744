#include "renderer/image_io/file_pixel_aspect.h"

#include <cmath>
#include <cstdint>

namespace plinket {

namespace {

// Finer fractions than this are no pixel shape anyone means.
constexpr std::int64_t kLargestDenominator = 100000;
// A float holds about 7 digits.
constexpr double kPrecision = 1e-6;

}  // namespace

std::optional<PF_RationalScale> FilePixelAspect(const OIIO::ImageSpec& header) {
  if (header.find_attribute("PixelAspectRatio") == nullptr) {
    return std::nullopt;
  }
  const double value = header.get_float_attribute("PixelAspectRatio");
  if (!std::isfinite(value) || value <= 0 || value > kLargestDenominator) {
    return std::nullopt;
  }
  // The convergents of the continued fraction, the best fractions of their sizes: the first
  // within the float's precision is the simplest that reads back as the same float.
  std::int64_t numerator = 1, denominator = 0;
  std::int64_t previous_numerator = 0, previous_denominator = 1;
  double rest = value;
  for (int term = 0; term < 40; ++term) {
    const double whole = std::floor(rest);
    const auto a = static_cast<std::int64_t>(whole);
    const std::int64_t next_numerator = a * numerator + previous_numerator;
    const std::int64_t next_denominator = a * denominator + previous_denominator;
    if (next_denominator > kLargestDenominator || next_numerator > kLargestDenominator * 10) {
      break;
    }
    previous_numerator = numerator;
    previous_denominator = denominator;
    numerator = next_numerator;
    denominator = next_denominator;
    const double fraction = static_cast<double>(numerator) / static_cast<double>(denominator);
    if (std::fabs(fraction - value) <= value * kPrecision || rest - whole < 1e-12) {
      break;
    }
    rest = 1 / (rest - whole);
  }
  if (numerator <= 0 || denominator <= 0) {
    return std::nullopt;
  }
  return PF_RationalScale{static_cast<A_long>(numerator), static_cast<A_u_long>(denominator)};
}

float PixelAspectValue(PF_RationalScale ratio) {
  return static_cast<float>(static_cast<double>(ratio.num) / static_cast<double>(ratio.den));
}

}  // namespace plinket
