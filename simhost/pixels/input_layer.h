// The layer an effect instance is applied to, as the host keeps it: full-resolution pixels of one
// depth, which may change from frame to frame (a still, a list of frames, or any source), and the
// input world the host makes from them for one render: converted to the render's depth,
// downsampled and cropped to a rectangle of the downsampled layer. The input worlds it has made
// are shared: every render that asks for the same frame at the same depth, downsample and
// rectangle reads one world, converted once (simhost/pixels/layer_world_cache.h).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "hostapi/pf_entry.h"
#include "simhost/pixels/layer_world_cache.h"
#include "simhost/pixels/world.h"

namespace simhost {

class InputLayer {
 public:
  // The layer's full-resolution pixels at a host time (units of 1/time_scale seconds). Called
  // from every thread that renders, so it must be safe to call concurrently.
  using Frames = std::function<std::shared_ptr<const World>(A_long time)>;

  // The same pixels at every time.
  explicit InputLayer(World still);
  // frames[i] shows from time i * frame_duration up to (i + 1) * frame_duration; earlier times
  // show the first frame, later ones the last. Throws std::invalid_argument for an empty list,
  // a duration below 1 or frames of different sizes.
  InputLayer(std::vector<World> frames, A_long frame_duration);
  // Any source of frames of width x height.
  InputLayer(A_long width, A_long height, Frames frames);

  A_long width() const { return width_; }
  A_long height() const { return height_; }
  // Throws std::runtime_error when the source hands back no frame or one of another size.
  std::shared_ptr<const World> At(A_long time) const;
  // MakeGrownLayerWorld of the frame at time, shared with every render that asks for the same
  // frame, depth, downsample and rectangle; its pixels must only be read.
  // With check_writes false it is made without the digest Untouched compares, and may be the
  // frame itself (LayerWorldCache::Get), for renders that do not check.
  std::shared_ptr<const SharedWorld> SharedWorldAt(A_long time, PF_PixelFormat pixel_format,
                                                   PF_RationalScale scale_x,
                                                   PF_RationalScale scale_y, const PF_LRect& rect,
                                                   bool check_writes = true) const;
  // Whether a world SharedWorldAt handed out still holds the bytes it was made with. One that
  // does not (its render wrote into it) is forgotten, so later renders get a world made afresh.
  bool Untouched(const std::shared_ptr<const SharedWorld>& world) const;

 private:
  A_long width_;
  A_long height_;
  Frames frames_;
  std::shared_ptr<LayerWorldCache> worlds_ = std::make_shared<LayerWorldCache>();
};

// A size of full-resolution pixels at a downsample factor, rounded up as the host does.
A_long DownsampledSize(A_long size, PF_RationalScale scale);

// The host's view of full-resolution pixels at a render: rect (right and bottom exclusive, in
// pixels of the downsampled layer, clipped to it) of the layer downsampled by (scale_x, scale_y)
// and converted to pixel_format. A downsampled pixel takes the full-resolution pixel under its
// centre. The world's origin is the rectangle's top-left corner.
World MakeLayerWorld(const World& full, PF_PixelFormat pixel_format, PF_RationalScale scale_x,
                     PF_RationalScale scale_y, const PF_LRect& rect);
// The same for a rectangle that may reach past the layer, which an upstream effect has grown:
// the world covers rect exactly, the layer's pixels where it covers the layer and transparent
// black around them.
World MakeGrownLayerWorld(const World& full, PF_PixelFormat pixel_format, PF_RationalScale scale_x,
                          PF_RationalScale scale_y, const PF_LRect& rect);

}  // namespace simhost
