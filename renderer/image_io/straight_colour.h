// A colour conversion applied to premultiplied pixels the way it is meant: on the straight
// colour (divided by alpha where alpha lies strictly between 0 and 1, multiplied back after),
// alpha itself unchanged.
#pragma once

#include <OpenImageIO/color.h>

namespace plinket {

// rgba: count pixels of red, green, blue, alpha, premultiplied; converted in place.
void ConvertStraightColour(const OIIO::ColorProcessor& processor, double* rgba, int count);

}  // namespace plinket
