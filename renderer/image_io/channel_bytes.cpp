#include "renderer/image_io/channel_bytes.h"

#include <Imath/half.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "hostapi/visit_pixel_format.h"

namespace plinket {

using OIIO::TypeDesc;

void LayerRow(const simhost::World& world, int x, int y, int width, double* rgba) {
  const auto put = [&](auto depth) {
    const auto* row = &world.At<typename decltype(depth)::Pixel>(x, y);
    for (int i = 0; i < width; ++i, rgba += 4) {
      rgba[0] = row[i].red / depth.kChannelMax;
      rgba[1] = row[i].green / depth.kChannelMax;
      rgba[2] = row[i].blue / depth.kChannelMax;
      rgba[3] = row[i].alpha / depth.kChannelMax;
    }
  };
  VisitPixelFormat(world.pixel_format(), put, [&] { put(DepthFacts<PF_PixelFloat>{}); });
}

namespace {

template <typename Channel>
Channel Quantised(double fraction, double maximum) {
  const double clamped = fraction > 0 ? std::min(fraction, 1.0) : 0.0;
  return static_cast<Channel>(std::lround(clamped * maximum));
}

// One channel value into a file type of one of the bases below at `at`.
template <TypeDesc::BASETYPE Base>
void PutAs(double value, unsigned char* at) {
  if constexpr (Base == TypeDesc::UINT8) {
    *at = Quantised<std::uint8_t>(value, 255.0);
  } else if constexpr (Base == TypeDesc::UINT16) {
    // 16-bit layers map 0..32768 onto 0..65535 by this rounding; the way back
    // (round(v * 32768 / 65535)) gives every layer value again.
    const std::uint16_t v = Quantised<std::uint16_t>(value, 65535.0);
    std::memcpy(at, &v, sizeof v);
  } else if constexpr (Base == TypeDesc::HALF) {
    const Imath::half v(static_cast<float>(value));
    std::memcpy(at, &v, sizeof v);
  } else {
    static_assert(Base == TypeDesc::FLOAT);
    const float v = static_cast<float>(value);
    std::memcpy(at, &v, sizeof v);
  }
}

// One channel value into the file's type at `at`; returns the bytes it took.
std::size_t Put(TypeDesc type, double value, unsigned char* at) {
  if (type == TypeDesc::UINT8) {
    PutAs<TypeDesc::UINT8>(value, at);
  } else if (type == TypeDesc::UINT16) {
    PutAs<TypeDesc::UINT16>(value, at);
  } else if (type == TypeDesc::HALF) {
    PutAs<TypeDesc::HALF>(value, at);
  } else if (type == TypeDesc::FLOAT) {
    PutAs<TypeDesc::FLOAT>(value, at);
  } else {
    OIIO::convert_pixel_values(TypeDesc::DOUBLE, &value, type, at, 1);
  }
  return type.size();
}

// One channel of a row of float pixels into the row of file pixels (stride bytes apart,
// starting at `at`): the value LayerRow gives (over a full of 1.0) put as Put puts it, with the
// channel and the type chosen once a row instead of once a value.
template <auto Channel, TypeDesc::BASETYPE Base>
void FloatChannelAs(const PF_PixelFloat* pixels, int width, std::size_t stride, unsigned char* at) {
  for (int x = 0; x < width; ++x, at += stride) {
    PutAs<Base>(pixels[x].*Channel / 1.0, at);
  }
}

template <auto Channel>
void FloatChannelOf(const PF_PixelFloat* pixels, int width, TypeDesc type, std::size_t stride,
                    unsigned char* at) {
  if (type == TypeDesc::UINT8) {
    FloatChannelAs<Channel, TypeDesc::UINT8>(pixels, width, stride, at);
  } else if (type == TypeDesc::UINT16) {
    FloatChannelAs<Channel, TypeDesc::UINT16>(pixels, width, stride, at);
  } else if (type == TypeDesc::HALF) {
    FloatChannelAs<Channel, TypeDesc::HALF>(pixels, width, stride, at);
  } else if (type == TypeDesc::FLOAT) {
    FloatChannelAs<Channel, TypeDesc::FLOAT>(pixels, width, stride, at);
  } else {
    for (int x = 0; x < width; ++x, at += stride) {
      Put(type, pixels[x].*Channel / 1.0, at);
    }
  }
}

}  // namespace

void FloatChannel(const PF_PixelFloat* pixels, int width, OutputChannel::Kind kind, TypeDesc type,
                  std::size_t stride, unsigned char* at) {
  switch (kind) {
    case OutputChannel::kRed:
      FloatChannelOf<&PF_PixelFloat::red>(pixels, width, type, stride, at);
      break;
    case OutputChannel::kGreen:
      FloatChannelOf<&PF_PixelFloat::green>(pixels, width, type, stride, at);
      break;
    case OutputChannel::kBlue:
      FloatChannelOf<&PF_PixelFloat::blue>(pixels, width, type, stride, at);
      break;
    default:
      FloatChannelOf<&PF_PixelFloat::alpha>(pixels, width, type, stride, at);
      break;
  }
}

void FractionChannel(const double* rgba, int width, OutputChannel::Kind kind, TypeDesc type,
                     std::size_t stride, unsigned char* at) {
  for (int x = 0; x < width; ++x, at += stride) {
    const double* pixel = &rgba[static_cast<std::size_t>(x) * 4];
    // Grey in stays grey; colour the effect added is kept as its luminance.
    const double value = kind != OutputChannel::kGrey ? pixel[kind - OutputChannel::kRed]
                         : pixel[0] == pixel[1] && pixel[1] == pixel[2]
                             ? pixel[0]
                             : 0.2126 * pixel[0] + 0.7152 * pixel[1] + 0.0722 * pixel[2];
    Put(type, value, at);
  }
}

void PassedChannel(const double* values, std::size_t channels, int channel, const int* columns,
                   int width, TypeDesc type, std::size_t stride, unsigned char* at) {
  for (int x = 0; x < width; ++x, at += stride) {
    const int column = columns[x];
    Put(type,
        values == nullptr || column < 0 ? 0.0
                                        : values[static_cast<std::size_t>(column) * channels +
                                                 static_cast<std::size_t>(channel)],
        at);
  }
}

int LayerMaximum(PF_PixelFormat layer) {
  return VisitPixelFormat(
      layer, [](auto depth) { return depth.kBounded ? static_cast<int>(depth.kChannelMax) : 0; },
      [] { return 0; });
}

int TableValues(int maximum) {
  return maximum == PF_MAX_CHAN8 ? 256 : 65536;
}

// Each value made by the conversion of LayerRow and Put, so the table gives the very bytes of a
// conversion pixel by pixel.
std::vector<unsigned char> ChannelTable(int maximum, TypeDesc type) {
  const int values = TableValues(maximum);
  std::vector<unsigned char> table(static_cast<std::size_t>(values) * type.size());
  unsigned char* at = table.data();
  for (int v = 0; v < values; ++v) {
    at += Put(type, v / static_cast<double>(maximum), at);
  }
  return table;
}

namespace {

// One channel of a row of integer pixels through its table, into the row of file pixels
// (stride bytes apart, starting at `at`). The channel and the size are constants and everything
// is held by value, so that the loop is not slowed by rereading what a byte store might alias.
template <auto Channel, std::size_t Size, typename Pixel>
void TableChannelOf(const Pixel* pixels, int width, const unsigned char* table, std::size_t stride,
                    unsigned char* at) {
  for (int x = 0; x < width; ++x, at += stride) {
    std::memcpy(at, table + static_cast<std::size_t>(pixels[x].*Channel) * Size, Size);
  }
}

template <auto Channel, typename Pixel>
void TableChannelSized(const Pixel* pixels, int width, const unsigned char* table, std::size_t size,
                       std::size_t stride, unsigned char* at) {
  switch (size) {
    case 1:
      TableChannelOf<Channel, 1>(pixels, width, table, stride, at);
      break;
    case 2:
      TableChannelOf<Channel, 2>(pixels, width, table, stride, at);
      break;
    case 4:
      TableChannelOf<Channel, 4>(pixels, width, table, stride, at);
      break;
    default:
      for (int x = 0; x < width; ++x, at += stride) {
        std::memcpy(at, table + static_cast<std::size_t>(pixels[x].*Channel) * size, size);
      }
      break;
  }
}

template <typename Pixel>
void TableChannelOfKind(const Pixel* pixels, int width, OutputChannel::Kind kind,
                        const unsigned char* table, std::size_t size, std::size_t stride,
                        unsigned char* at) {
  switch (kind) {
    case OutputChannel::kRed:
      TableChannelSized<&Pixel::red>(pixels, width, table, size, stride, at);
      break;
    case OutputChannel::kGreen:
      TableChannelSized<&Pixel::green>(pixels, width, table, size, stride, at);
      break;
    case OutputChannel::kBlue:
      TableChannelSized<&Pixel::blue>(pixels, width, table, size, stride, at);
      break;
    default:
      TableChannelSized<&Pixel::alpha>(pixels, width, table, size, stride, at);
      break;
  }
}

// R, G, B[, A] of Size bytes each through the table, each pixel read once.
template <std::size_t Size, bool kAlpha, typename Pixel>
void TableColourRowOf(const Pixel* pixels, int width, const unsigned char* table,
                      unsigned char* at) {
  for (int x = 0; x < width; ++x) {
    const Pixel pixel = pixels[x];
    std::memcpy(at, table + static_cast<std::size_t>(pixel.red) * Size, Size);
    std::memcpy(at + Size, table + static_cast<std::size_t>(pixel.green) * Size, Size);
    std::memcpy(at + 2 * Size, table + static_cast<std::size_t>(pixel.blue) * Size, Size);
    if constexpr (kAlpha) {
      std::memcpy(at + 3 * Size, table + static_cast<std::size_t>(pixel.alpha) * Size, Size);
      at += 4 * Size;
    } else {
      at += 3 * Size;
    }
  }
}

// size is 1 or 2, the integer file types a table of an integer layer is made for.
template <typename Pixel>
void TableColourRowSized(const Pixel* pixels, int width, const unsigned char* table,
                         std::size_t size, bool alpha, unsigned char* at) {
  if (size == 1) {
    alpha ? TableColourRowOf<1, true>(pixels, width, table, at)
          : TableColourRowOf<1, false>(pixels, width, table, at);
  } else {
    alpha ? TableColourRowOf<2, true>(pixels, width, table, at)
          : TableColourRowOf<2, false>(pixels, width, table, at);
  }
}

// visit(pixels) with the world's row y from column x, for an integer layer, the only kind
// tables are made for; a float layer visits nothing.
template <typename Visit>
void VisitIntegerRow(const simhost::World& world, int x, int y, Visit&& visit) {
  VisitPixelFormat(
      world.pixel_format(),
      [&](auto depth) {
        if constexpr (decltype(depth)::kBounded) {
          visit(&world.At<typename decltype(depth)::Pixel>(x, y));
        }
      },
      [] {});
}

}  // namespace

void TableChannel(const simhost::World& world, int x, int y, int width, OutputChannel::Kind kind,
                  const unsigned char* table, std::size_t size, std::size_t stride,
                  unsigned char* at) {
  VisitIntegerRow(world, x, y, [&](const auto* pixels) {
    TableChannelOfKind(pixels, width, kind, table, size, stride, at);
  });
}

void TableColourRow(const simhost::World& world, int x, int y, int width,
                    const unsigned char* table, std::size_t size, bool alpha, unsigned char* at) {
  VisitIntegerRow(world, x, y, [&](const auto* pixels) {
    TableColourRowSized(pixels, width, table, size, alpha, at);
  });
}

}  // namespace plinket
