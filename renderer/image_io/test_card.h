// The built-in test card, the layer a run uses when no input is given: 1280 x 720, opaque,
// with colour bars, a hue sweep, a fine grid, a zone plate, checkerboards, a grey step ramp
// and the name in block letters, so that both the displacement and the lighting of the ripples
// show clearly. The same card every time.
#pragma once

#include "renderer/image_io/image_file.h"

namespace plinket {

inline constexpr int kTestCardWidth = 1280;
inline constexpr int kTestCardHeight = 720;

// Drawn in sRGB, RGBA, at double precision, so each depth rounds it once.
ImageFile DrawTestCard();

}  // namespace plinket
