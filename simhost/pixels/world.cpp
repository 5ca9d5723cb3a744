/*
 * Lays out a world as one buffer of padded rows and fills in the record that describes it to the
 * effect. The record holds a raw pointer into that buffer, so the two must stay in step, above all
 * when a world is cloned. The padding pattern written at construction is what the later damage
 * check compares against, and poisoning ends the use of the pixels until the destructor lifts it.
 */
#include "simhost/pixels/world.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "simhost/pixels/byte_digest.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer by macro, Clang through __has_feature, which needs its own nested
// #if because a compiler without it could not parse the call.
#define PLINKET_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLINKET_HAS_ASAN 1
#endif
#endif
#ifdef PLINKET_HAS_ASAN
#include <sanitizer/asan_interface.h>
#define PLINKET_POISON(data, size) ASAN_POISON_MEMORY_REGION(data, size)
#define PLINKET_UNPOISON(data, size) ASAN_UNPOISON_MEMORY_REGION(data, size)
#else
#define PLINKET_POISON(data, size) static_cast<void>(0)
#define PLINKET_UNPOISON(data, size) static_cast<void>(0)
#endif

namespace simhost {

std::size_t World::PixelSize(PF_PixelFormat pixel_format) {
  return PixelSizeOf(pixel_format);
}

World::World(A_long width, A_long height, PF_PixelFormat pixel_format, Start start,
             A_long padding_pixels)
    : pixel_format_(pixel_format), padding_pixels_(padding_pixels) {
  const std::size_t pixel_size = PixelSize(pixel_format);
  if (pixel_size == 0) {
    throw std::invalid_argument("unknown pixel format " + std::to_string(pixel_format));
  }
  if (width < 0 || height < 0 || padding_pixels < 1) {
    throw std::invalid_argument("world size " + std::to_string(width) + "x" +
                                std::to_string(height) + " padding " +
                                std::to_string(padding_pixels));
  }
  // An 8-bit world 5 wide with 3 padding pixels gets (5 + 3) * 4 = 32 bytes a row, 20 of pixels
  // and 12 of padding.
  const std::size_t rowbytes = (static_cast<std::size_t>(width) + padding_pixels) * pixel_size;
  // A height of 0 still gets one row, so there is padding to check; at least one padding pixel
  // keeps rowbytes above 0 even at width 0.
  const std::size_t height_rows = static_cast<std::size_t>(std::max<A_long>(height, 1));
  buffer_ = PixelBuffer(rowbytes * height_rows);
  if (start != Start::kAsFound) {
    FillBytes(buffer_.data(), buffer_.size(), start == Start::kCleared ? 0 : kUnclearedByte);
  }
  // Runs after the fill, which covers whole rows, and also for kAsFound, since PaddingIntact
  // relies on the pattern.
  for (std::size_t row = 0; row < height_rows; ++row) {
    std::memset(buffer_.data() + row * rowbytes + static_cast<std::size_t>(width) * pixel_size,
                kPaddingByte, static_cast<std::size_t>(padding_pixels) * pixel_size);
  }

  def_.world_flags = PF_WorldFlag_WRITEABLE;
  if (pixel_format == PF_PixelFormat_ARGB64) {
    def_.world_flags |= PF_WorldFlag_DEEP;
  }
  def_.data = reinterpret_cast<PF_PixelPtr>(buffer_.data());
  def_.rowbytes = static_cast<A_long>(rowbytes);
  def_.width = width;
  def_.height = height;
  def_.extent_hint = PF_LRect{0, 0, width, height};
  def_.pix_aspect_ratio = PF_RationalScale{1, 1};
  def_.reserved_long1 = pixel_format;
  def_.reserved_long3 = kWorldTag;
}

World::~World() {
  // This body runs before buffer_ is destroyed, so the memory is accessible again when it is
  // released.
  if (poisoned_ && !buffer_.empty()) {
    PLINKET_UNPOISON(buffer_.data(), buffer_.size());
  }
}

void World::Poison() {
  if (poisoned_) {
    return;
  }
  // The fill must precede the poisoning, or AddressSanitizer would report the host's own write;
  // the early return spares a second call the same report.
  FillBytes(buffer_.data(), buffer_.size(), kPoisonByte);
  PLINKET_POISON(buffer_.data(), buffer_.size());
  poisoned_ = true;
}

World World::Clone() const {
  World copy(width(), height(), pixel_format_, true, padding_pixels_);
  std::memcpy(copy.buffer_.data(), buffer_.data(), buffer_.size());
  const PF_PixelPtr data = reinterpret_cast<PF_PixelPtr>(copy.buffer_.data());
  // Copying the record brings over the origin and flags but also the source's data pointer, hence
  // the saved one is put back.
  copy.def_ = def_;
  copy.def_.data = data;
  return copy;
}

void World::SetOrigin(A_long origin_x, A_long origin_y) {
  def_.origin_x = origin_x;
  def_.origin_y = origin_y;
}

bool World::PaddingIntact() const {
  const std::size_t pixel_size = PixelSize(pixel_format_);
  const std::size_t used = static_cast<std::size_t>(width()) * pixel_size;
  // Counted from the buffer rather than height(), so the single row of a zero-height world is
  // checked too.
  const std::size_t rows = buffer_.size() / static_cast<std::size_t>(rowbytes());
  for (std::size_t row = 0; row < rows; ++row) {
    const unsigned char* begin = buffer_.data() + row * rowbytes() + used;
    const unsigned char* end = buffer_.data() + (row + 1) * rowbytes();
    if (std::any_of(begin, end, [](unsigned char byte) { return byte != kPaddingByte; })) {
      return false;
    }
  }
  return true;
}

std::uint64_t World::Digest() const {
  return DigestBytes(buffer_.data(), buffer_.size());
}

void World::CheckAccess(PF_PixelFormat pixel_format, A_long x, A_long y) const {
  if (pixel_format != pixel_format_) {
    throw std::logic_error("pixel type does not match the world's format");
  }
  if (x < 0 || y < 0 || x >= width() || y >= height()) {
    throw std::out_of_range("pixel " + std::to_string(x) + "," + std::to_string(y) +
                            " outside a world of " + std::to_string(width()) + "x" +
                            std::to_string(height()));
  }
}

}  // namespace simhost
