/*
 * Draws a fixed test picture by working out each pixel's colour from its position alone.
 * DrawTestCard picks a band by y: colour bars at the top, grey ramps at the bottom, and between
 * them a hue field with a zone plate, checkerboards and block letters laid over it. The layers of
 * the middle band are nested calls, each taking the colour under it and returning that or its own.
 * The result is an ImageFile filled in as if it had been read from an opaque 8-bit sRGB picture,
 * though its pixels are stored as doubles.
 */
#include "renderer/image_io/test_card.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace plinket {

namespace {

struct Rgb {
  double r, g, b;
};

// Linear from a at t 0 to b at t 1; t is not clamped, so callers keep it in that range.
Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb FromHue(double hue, double saturation, double value) {
  // Only the fraction of hue counts, so 1.25 is the same as 0.25: h is 1.5, sector 1 with f 0.5.
  // With saturation 0.75 and value 0.8 that gives 0.5, 0.8, 0.2.
  const double h = (hue - std::floor(hue)) * 6.0;
  const int sector = static_cast<int>(h);
  const double f = h - sector;
  const double p = value * (1 - saturation);
  const double q = value * (1 - saturation * f);
  const double t = value * (1 - saturation * (1 - f));
  switch (sector) {
    case 0:
      return {value, t, p};
    case 1:
      return {q, value, p};
    case 2:
      return {p, value, t};
    case 3:
      return {p, q, value};
    case 4:
      return {t, p, value};
    default:
      return {value, p, q};
  }
}

// Block letters 5 wide and 7 high, one row per string.
using Glyph = std::array<const char*, 7>;
constexpr Glyph kLetterP = {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."};
constexpr Glyph kLetterL = {"#....", "#....", "#....", "#....", "#....", "#....", "#####"};
constexpr Glyph kLetterI = {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"};
constexpr Glyph kLetterN = {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"};
constexpr Glyph kLetterK = {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"};
constexpr Glyph kLetterE = {"#####", "#....", "#....", "####.", "#....", "#....", "#####"};
constexpr Glyph kLetterT = {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."};
constexpr std::array<const Glyph*, 7> kName = {&kLetterP, &kLetterL, &kLetterI, &kLetterN,
                                               &kLetterK, &kLetterE, &kLetterT};

constexpr int kBarsBottom = 96;
constexpr int kRampTop = 640;
constexpr int kCell = 8;  // size of one block of a letter
constexpr int kNameLeft = 64;
constexpr int kNameTop = 128;

bool InName(int x, int y) {
  const int column = (x - kNameLeft) / kCell;
  const int row = (y - kNameTop) / kCell;
  // Division rounds towards zero, so an x just left of the name would also give column 0; the
  // position itself has to be compared.
  if (x < kNameLeft || y < kNameTop || row >= 7) {
    return false;
  }
  // Each letter takes six columns, five of block and one of gap: x 112 is column 6, so letter 1,
  // column 0. The test below must come before the lookup, which would otherwise read past the
  // name.
  const int letter = column / 6;
  const int within = column % 6;
  if (letter >= static_cast<int>(kName.size()) || within == 5) {
    return false;
  }
  return (*kName[letter])[row][within] == '#';
}

Rgb Background(int x, int y) {
  const double hue = static_cast<double>(x) / kTestCardWidth;
  // Falls from 0.9 under the bars to 0.45 at the ramp; halfway, at y 368, it is 0.675.
  const double value = 0.9 - 0.45 * (y - kBarsBottom) / (kRampTop - kBarsBottom);
  Rgb colour = FromHue(hue, 0.75, value);
  // A fine grid every 40 pixels, brighter every 160, to show where the surface bends.
  if (x % 40 == 0 || y % 40 == 0) {
    colour = Mix(colour, {1, 1, 1}, (x % 160 == 0 || y % 160 == 0) ? 0.85 : 0.45);
  }
  return colour;
}

Rgb ZonePlate(int x, int y, const Rgb& under) {
  const double dx = x - kTestCardWidth * 0.5;
  const double dy = y - (kBarsBottom + kRampTop) * 0.5;
  const double r2 = dx * dx + dy * dy;
  constexpr double kRadius = 190;
  if (r2 > kRadius * kRadius) {
    return under;
  }
  // The phase follows the squared distance, so the rings crowd together outwards: the bright ones
  // lie at about 84, 118 and 145 pixels from the centre.
  const double wave = 0.5 + 0.5 * std::cos(r2 * 0.0009);
  const Rgb ring = Mix({0.05, 0.08, 0.2}, {1.0, 0.95, 0.8}, wave);
  // Fades the plate into the background over its last 6 pixels: at distance 187 the mix is half
  // and half.
  const double edge = std::min(1.0, (kRadius - std::sqrt(r2)) / 6.0);
  return Mix(under, ring, edge);
}

Rgb Checker(int x, int y, const Rgb& under) {
  // Checkerboards of 16-pixel squares in two side panels.
  const bool left = x >= 1040 && x < 1232 && y >= 128 && y < 320;
  // Both panels cover the same columns, this one below the other; each is 192 pixels square, so 12
  // squares a side.
  const bool right = x >= 1040 && x < 1232 && y >= 384 && y < 576;
  if (!left && !right) {
    return under;
  }
  const bool dark = ((x / 16) + (y / 16)) % 2 == 0;
  return left ? (dark ? Rgb{0.1, 0.1, 0.12} : Rgb{0.95, 0.95, 0.95})
              : (dark ? Rgb{0.8, 0.1, 0.15} : Rgb{0.1, 0.55, 0.9});
}

Rgb Bars(int x) {
  constexpr std::array<Rgb, 8> kBars = {
      Rgb{0.75, 0.75, 0.75}, Rgb{0.75, 0.75, 0}, Rgb{0, 0.75, 0.75}, Rgb{0, 0.75, 0},
      Rgb{0.75, 0, 0.75},    Rgb{0.75, 0, 0},    Rgb{0, 0, 0.75},    Rgb{0.05, 0.05, 0.05}};
  // Multiplying before the integer division gives 0 to 7 for x from 0 to the card's width less
  // one; an x outside the card would index past the bars.
  return kBars[static_cast<std::size_t>(x * 8 / kTestCardWidth)];
}

Rgb Ramp(int x, int y) {
  // Sixteen grey steps above a smooth ramp.
  if (y < (kRampTop + kTestCardHeight) / 2) {
    // The inner division is in integers and gives steps 0 to 15, so the greys run from 0 to
    // exactly 1; step 3 is 0.2.
    const double step = (x * 16 / kTestCardWidth) / 15.0;
    return {step, step, step};
  }
  // Divides by the width less one so that the last column reaches full white.
  const double t = static_cast<double>(x) / (kTestCardWidth - 1);
  return {t, t, t};
}

}  // namespace

ImageFile DrawTestCard() {
  ImageFile image;
  image.header = OIIO::ImageSpec(kTestCardWidth, kTestCardHeight, 4, OIIO::TypeDesc::DOUBLE);
  image.header.alpha_channel = 3;
  image.channels = ChannelLayout{{0, 1, 2}, false, 3, {}};
  image.native_depth = PixelDepth::k8;
  image.colour_space = "sRGB";
  // Sized from the header, which must be set first; its DOUBLE format is what lets the bytes be
  // filled as doubles below.
  image.pixels.resize(image.header.image_bytes());
  double* pixels = reinterpret_cast<double*>(image.pixels.data());
  for (int y = 0; y < kTestCardHeight; ++y) {
    for (int x = 0; x < kTestCardWidth; ++x) {
      Rgb colour;
      if (y < kBarsBottom) {
        colour = Bars(x);
      } else if (y >= kRampTop) {
        colour = Ramp(x, y);
      } else {
        colour = Checker(x, y, ZonePlate(x, y, Background(x, y)));
        if (InName(x, y)) {
          colour = {1, 1, 1};
        } else if (InName(x - 3, y - 3)) {
          colour = {0.05, 0.05, 0.05};
        }
      }
      double* pixel = pixels + (static_cast<std::size_t>(y) * kTestCardWidth + x) * 4;
      pixel[0] = colour.r;
      pixel[1] = colour.g;
      pixel[2] = colour.b;
      pixel[3] = 1.0;
    }
  }
  return image;
}

}  // namespace plinket
