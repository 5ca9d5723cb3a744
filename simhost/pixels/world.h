// An image buffer the host owns, of one of the three depths (8-bit, 16-bit, 32-bit float per
// channel, ARGB order), described to the effect by a PF_EffectWorld. Rows are padded past
// width x pixel size, and the padding holds a known byte pattern, so a pitch mistake reads
// wrong pixels or shows up as damaged padding. Coordinates are buffer pixels from the top-left;
// origin_x/origin_y only place the buffer in the layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "hostapi/pf_world.h"
#include "hostapi/pixel_formats.h"
#include "simhost/pixels/pixel_buffer.h"

namespace simhost {

// Shared with the effect and the renderer.
using ::PixelFormatOf;

class World {
 public:
  static constexpr A_long kDefaultPaddingPixels = 3;
  static constexpr unsigned char kPaddingByte = 0xA5;
  // What an uncleared world holds: a float of about -4.3e8 and 8/16-bit values far from zero.
  static constexpr unsigned char kUnclearedByte = 0xCD;
  // Marks a world record as made by this host; the format travels in the record itself, so any
  // copy the effect makes of it can still be asked for its format without a lookup.
  static constexpr A_long kWorldTag = 0x504C4B57;

  // What a new world's pixels hold: zeros; kUnclearedByte in every byte, so a pixel read before
  // it is written shows; or whatever its buffer held before, for a world whose every pixel is
  // written before it is read, which is then spared a pass over its bytes.
  enum class Start { kCleared, kMarked, kAsFound };

  // Throws std::invalid_argument for a negative size or an unknown pixel format.
  World(A_long width, A_long height, PF_PixelFormat pixel_format, Start start,
        A_long padding_pixels = kDefaultPaddingPixels);
  World(A_long width, A_long height, PF_PixelFormat pixel_format, bool clear = true,
        A_long padding_pixels = kDefaultPaddingPixels)
      : World(width, height, pixel_format, clear ? Start::kCleared : Start::kMarked,
              padding_pixels) {}
  World(World&&) = default;
  World& operator=(World&&) = default;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Bytes per pixel of a format, 0 for a format the host does not know.
  static std::size_t PixelSize(PF_PixelFormat pixel_format);
  // The format of a world record this host made (also a copy of one); PF_PixelFormat_INVALID
  // for any other record. Inline: the sampler asks it for every pixel.
  static PF_PixelFormat FormatOf(const PF_EffectWorld& world) {
    if (world.reserved_long3 != kWorldTag || PixelSizeOf(world.reserved_long1) == 0) {
      return PF_PixelFormat_INVALID;
    }
    return world.reserved_long1;
  }

  World Clone() const;

  PF_EffectWorld* def() { return &def_; }
  const PF_EffectWorld* def() const { return &def_; }
  A_long width() const { return def_.width; }
  A_long height() const { return def_.height; }
  A_long rowbytes() const { return def_.rowbytes; }
  PF_PixelFormat pixel_format() const { return pixel_format_; }
  void SetOrigin(A_long origin_x, A_long origin_y);

  // Pixel access; Pixel must match the world's format (std::logic_error otherwise).
  template <typename Pixel>
  Pixel& At(A_long x, A_long y) {
    CheckAccess(PixelFormatOf<Pixel>::value, x, y);
    return *reinterpret_cast<Pixel*>(Row(y) + static_cast<std::size_t>(x) * sizeof(Pixel));
  }
  template <typename Pixel>
  const Pixel& At(A_long x, A_long y) const {
    CheckAccess(PixelFormatOf<Pixel>::value, x, y);
    return *reinterpret_cast<const Pixel*>(Row(y) + static_cast<std::size_t>(x) * sizeof(Pixel));
  }
  template <typename Pixel, typename Function>
  void ForEach(Function&& function) {
    for (A_long y = 0; y < height(); ++y) {
      for (A_long x = 0; x < width(); ++x) {
        function(x, y, At<Pixel>(x, y));
      }
    }
  }

  // Every padding byte still holds kPaddingByte.
  bool PaddingIntact() const;
  // A digest of every byte of the buffer, padding included (simhost/pixels/byte_digest.h).
  std::uint64_t Digest() const;

  // The host has taken the pixels back: every byte becomes kPoisonByte (a NaN in float, the top
  // of the range in 8 bits) and, under AddressSanitizer, the buffer is poisoned, so a read or
  // write through a record handed out before shows. For the host's own use after that, the
  // buffer is only freed. Poisoned() says whether it happened.
  void Poison();
  bool Poisoned() const { return poisoned_; }
  static constexpr unsigned char kPoisonByte = 0xFF;
  ~World();

 private:
  unsigned char* Row(A_long y) { return buffer_.data() + static_cast<std::size_t>(y) * rowbytes(); }
  const unsigned char* Row(A_long y) const {
    return buffer_.data() + static_cast<std::size_t>(y) * rowbytes();
  }
  void CheckAccess(PF_PixelFormat pixel_format, A_long x, A_long y) const;

  PixelBuffer buffer_;
  PF_EffectWorld def_{};
  PF_PixelFormat pixel_format_;
  A_long padding_pixels_;
  bool poisoned_ = false;
};

}  // namespace simhost
