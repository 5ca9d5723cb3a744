// The strict number readers on arbitrary text: each gives a value or none, and a value given
// is the whole text's.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/input_text.h"
#include "renderer/base/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = plinket_fuzz::AsText(data, size);
  (void)plinket::ParseInteger(text);
  if (const auto number = plinket::ParseNumber(text); number && !std::isfinite(*number)) {
    std::abort();
  }
  if (const auto fraction = plinket::ParseDecimalFraction(text);
      fraction && fraction->denominator <= 0) {
    std::abort();
  }
  (void)plinket::Trim(text);
  return 0;
}
