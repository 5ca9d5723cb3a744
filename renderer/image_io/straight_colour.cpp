/*
 * Converts a row of pixels in three passes: the colours go into a packed float buffer, the
 * processor runs over it as an image one row high, and the results go back with alpha applied
 * again.
 */
#include "renderer/image_io/straight_colour.h"

#include <vector>

namespace plinket {

void ConvertStraightColour(const OIIO::ColorProcessor& processor, double* rgba, int count) {
  std::vector<float> colour(static_cast<std::size_t>(count) * 3);
  for (int x = 0; x < count; ++x) {
    const double* pixel = rgba + static_cast<std::size_t>(x) * 4;
    const double alpha = pixel[3];
    // Keeps alpha 0 out of the division and leaves colours at alpha 0, or at 1 and above,
    // unscaled. Red 0.25 at alpha 0.5 is converted as 0.5, and the result is halved.
    const bool partial = alpha > 0 && alpha < 1;
    for (int c = 0; c < 3; ++c) {
      colour[static_cast<std::size_t>(x) * 3 + c] =
          static_cast<float>(partial ? pixel[c] / alpha : pixel[c]);
    }
  }
  processor.apply(colour.data(), count, 1, 3, sizeof(float), 3 * sizeof(float),
                  static_cast<OIIO::stride_t>(count) * 3 * sizeof(float));
  for (int x = 0; x < count; ++x) {
    double* pixel = rgba + static_cast<std::size_t>(x) * 4;
    const double alpha = pixel[3];
    const bool partial = alpha > 0 && alpha < 1;
    for (int c = 0; c < 3; ++c) {
      const double value = colour[static_cast<std::size_t>(x) * 3 + c];
      pixel[c] = partial ? value * alpha : value;
    }
  }
}

}  // namespace plinket
