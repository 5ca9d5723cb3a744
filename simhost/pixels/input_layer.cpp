/*
 * Supplies the frames of an input layer over time and cuts from a frame the world a render asks
 * for, at its depth, downsample and rectangle. The constructors all reduce to one function from
 * time to frame, which At calls and checks. MakeLayerWorld settles the scales, clips the rectangle
 * and then resolves the target and source formats in turn, ending in one typed copy loop.
 * MakeGrownLayerWorld builds on it for rectangles that reach beyond the layer.
 */
#include "simhost/pixels/input_layer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "hostapi/visit_pixel_format.h"
#include "simhost/pixels/convert_pixel.h"

namespace simhost {
namespace {

// Rows are stepped in bytes by rowbytes, not by width times pixel size; y is widened first so the
// product is not computed in 32 bits.
template <typename Pixel>
const Pixel* RowOf(const World& world, A_long y) {
  return reinterpret_cast<const Pixel*>(reinterpret_cast<const unsigned char*>(world.def()->data) +
                                        static_cast<std::ptrdiff_t>(y) * world.rowbytes());
}
template <typename Pixel>
Pixel* RowOf(World& world, A_long y) {
  return reinterpret_cast<Pixel*>(reinterpret_cast<unsigned char*>(world.def()->data) +
                                  static_cast<std::ptrdiff_t>(y) * world.rowbytes());
}

// The full-resolution pixel under the centre of downsampled pixel d: (d + 1/2) / scale.
A_long SourceOf(A_long d, PF_RationalScale scale, A_long limit) {
  // The same formula in whole numbers. At scale 1/2, d = 1 gives 3 * 2 / 2 = 3. A layer 5 wide has
  // 3 downsampled pixels, and d = 2 gives 5, which the limit brings back to 4.
  const int64_t numerator = (2 * int64_t{d} + 1) * scale.den;
  const int64_t denominator = 2 * int64_t{scale.num};
  return static_cast<A_long>(std::min<int64_t>(numerator / denominator, limit - 1));
}

template <typename To, typename From>
void CopyConverted(const World& full, World& world, PF_RationalScale scale_x,
                   PF_RationalScale scale_y, const PF_LRect& rect) {
  if constexpr (std::is_same_v<To, From>) {
    // Same depth, full width: each row is a run of the source row, copied whole.
    if (static_cast<A_u_long>(scale_x.num) == scale_x.den) {
      // At full width column x maps to itself, so rect.left is also the source column. Rows still
      // go through SourceOf because the vertical scale may differ.
      for (A_long y = 0; y < world.height(); ++y) {
        std::memcpy(RowOf<To>(world, y),
                    RowOf<From>(full, SourceOf(rect.top + y, scale_y, full.height())) + rect.left,
                    static_cast<std::size_t>(world.width()) * sizeof(To));
      }
      return;
    }
  }
  // The column mapping is the same for every row, so its divisions are done once here.
  std::vector<A_long> columns(static_cast<std::size_t>(world.width()));
  for (A_long x = 0; x < world.width(); ++x) {
    columns[static_cast<std::size_t>(x)] = SourceOf(rect.left + x, scale_x, full.width());
  }
  for (A_long y = 0; y < world.height(); ++y) {
    const From* source = RowOf<From>(full, SourceOf(rect.top + y, scale_y, full.height()));
    To* row = RowOf<To>(world, y);
    for (A_long x = 0; x < world.width(); ++x) {
      row[x] = ConvertPixel<To>(source[columns[static_cast<std::size_t>(x)]]);
    }
  }
}

// The second of two format dispatches: To was fixed by MakeLayerWorld, and the frame's own format
// is resolved here.
template <typename To>
void CopyFrom(const World& full, World& world, PF_RationalScale scale_x, PF_RationalScale scale_y,
              const PF_LRect& rect) {
  VisitPixelFormat(
      full.pixel_format(),
      [&](auto from) {
        CopyConverted<To, typename decltype(from)::Pixel>(full, world, scale_x, scale_y, rect);
      },
      [] { throw std::logic_error("a layer world of a pixel format the host does not know"); });
}

}  // namespace

// Members are initialised in declaration order, so width_ and height_ must be declared before
// frames_, whose initialiser moves still away.
InputLayer::InputLayer(World still)
    : width_(still.width()),
      height_(still.height()),
      frames_([frame = std::make_shared<const World>(std::move(still))](A_long) { return frame; }) {
}

InputLayer::InputLayer(std::vector<World> frames, A_long frame_duration) {
  if (frames.empty() || frame_duration < 1) {
    throw std::invalid_argument("a layer sequence needs frames and a frame duration of 1 or more");
  }
  width_ = frames.front().width();
  height_ = frames.front().height();
  std::vector<std::shared_ptr<const World>> shared;
  // One size stands for the whole sequence, so each frame has to match the first.
  for (World& frame : frames) {
    if (frame.width() != width_ || frame.height() != height_) {
      throw std::invalid_argument("the frames of a layer sequence differ in size");
    }
    shared.push_back(std::make_shared<const World>(std::move(frame)));
  }
  frames_ = [shared = std::move(shared), frame_duration](A_long time) {
    // With a duration of 100 and three frames, time 250 gives frame 2, and time 900 gives 9, held
    // at the last frame, 2. Negative times are caught first, as a negative index would become huge
    // in the cast to size_t.
    const int64_t index = time < 0 ? 0 : time / frame_duration;
    return shared[static_cast<std::size_t>(
        std::min<int64_t>(index, static_cast<int64_t>(shared.size()) - 1))];
  };
}

InputLayer::InputLayer(A_long width, A_long height, Frames frames)
    : width_(width), height_(height), frames_(std::move(frames)) {}

// Checked on every call because a caller's own frame function may return null or another size.
std::shared_ptr<const World> InputLayer::At(A_long time) const {
  std::shared_ptr<const World> frame = frames_(time);
  if (frame == nullptr || frame->width() != width_ || frame->height() != height_) {
    throw std::runtime_error("the layer source gave no frame of " + std::to_string(width_) + "x" +
                             std::to_string(height_) + " at time " + std::to_string(time));
  }
  return frame;
}

std::shared_ptr<const SharedWorld> InputLayer::SharedWorldAt(
    A_long time, PF_PixelFormat pixel_format, PF_RationalScale scale_x, PF_RationalScale scale_y,
    const PF_LRect& rect, bool check_writes) const {
  return worlds_->Get(At(time), pixel_format, scale_x, scale_y, rect, check_writes);
}

bool InputLayer::Untouched(const std::shared_ptr<const SharedWorld>& world) const {
  return worlds_->Untouched(world);
}

// Rounds up so that a partly covered last pixel counts: 101 at 1/2 gives (101 + 1) / 2 = 51. An
// unusable scale leaves the size as it is.
A_long DownsampledSize(A_long size, PF_RationalScale scale) {
  if (scale.den == 0 || scale.num <= 0) {
    return size;
  }
  const int64_t scaled = (int64_t{size} * scale.num + scale.den - 1) / scale.den;
  return static_cast<A_long>(scaled);
}

World MakeLayerWorld(const World& full, PF_PixelFormat pixel_format, PF_RationalScale scale_x,
                     PF_RationalScale scale_y, const PF_LRect& rect) {
  // SourceOf divides by num, so an unusable scale has to become 1/1 before any copying.
  if (scale_x.den == 0 || scale_x.num <= 0) {
    scale_x = PF_RationalScale{1, 1};
  }
  if (scale_y.den == 0 || scale_y.num <= 0) {
    scale_y = PF_RationalScale{1, 1};
  }
  const A_long width = DownsampledSize(full.width(), scale_x);
  const A_long height = DownsampledSize(full.height(), scale_y);
  // The rectangle is in downsampled pixels. Left and top are clamped first, then right and bottom
  // from there on, so the size never goes negative: with a width of 50, columns -10 to 20 become 0
  // to 20, and 60 to 80 become the empty 50 to 50.
  PF_LRect clipped{std::clamp(rect.left, A_long{0}, width), std::clamp(rect.top, A_long{0}, height),
                   0, 0};
  clipped.right = std::clamp(rect.right, clipped.left, width);
  clipped.bottom = std::clamp(rect.bottom, clipped.top, height);

  // Every pixel is written below.
  World world(clipped.right - clipped.left, clipped.bottom - clipped.top, pixel_format,
              World::Start::kAsFound);
  // Records where the clipped part starts in the downsampled layer; MakeGrownLayerWorld places it
  // by this.
  world.SetOrigin(clipped.left, clipped.top);
  // The world's constructor has refused a format the host does not know.
  VisitPixelFormat(
      pixel_format,
      [&](auto to) {
        CopyFrom<typename decltype(to)::Pixel>(full, world, scale_x, scale_y, clipped);
      },
      [] {});
  return world;
}

// Returns a world covering the whole of rect, even where MakeLayerWorld clipped it.
World MakeGrownLayerWorld(const World& full, PF_PixelFormat pixel_format, PF_RationalScale scale_x,
                          PF_RationalScale scale_y, const PF_LRect& rect) {
  World inner = MakeLayerWorld(full, pixel_format, scale_x, scale_y, rect);
  const A_long width = std::max<A_long>(rect.right - rect.left, 0);
  const A_long height = std::max<A_long>(rect.bottom - rect.top, 0);
  // Nothing was clipped, so the first world already is the answer and a second copy is spared.
  if (inner.def()->origin_x == rect.left && inner.def()->origin_y == rect.top &&
      inner.width() == width && inner.height() == height) {
    return inner;
  }
  // The loop below writes only the part inside the layer; the surrounding pixels stay as this
  // constructor leaves them.
  World world(width, height, pixel_format, true);
  world.SetOrigin(rect.left, rect.top);
  const std::size_t pixel_size = World::PixelSize(pixel_format);
  // Where the clipped part sits in the larger world: a rect.left of -10 is clipped to origin 0, so
  // its rows start 10 pixels in.
  const A_long left = inner.def()->origin_x - rect.left;
  const A_long top = inner.def()->origin_y - rect.top;
  for (A_long y = 0; y < inner.height(); ++y) {
    const auto* from = reinterpret_cast<const char*>(inner.def()->data) +
                       static_cast<std::size_t>(y) * inner.rowbytes();
    auto* to = reinterpret_cast<char*>(world.def()->data) +
               static_cast<std::size_t>(top + y) * world.rowbytes() + left * pixel_size;
    // Copies pixels only, since the two worlds may have different rowbytes.
    std::memcpy(to, from, static_cast<std::size_t>(inner.width()) * pixel_size);
  }
  return world;
}

}  // namespace simhost
