// Where the layer's pixels come from at each frame: one image for every frame, a numbered
// sequence whose file of number f is the layer at frame f, or the built-in test card. The
// files of a sequence are all checked before anything renders, so a missing frame stops the
// run before it writes anything. The layer is each image's display window, or its data window
// (layer_window.h): the frames of a sequence share that window's size (and a display window's
// place), while their data windows may differ, as a renderer's are cut to what each frame
// holds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "renderer/frames/frame_pattern.h"
#include "renderer/frames/frame_range.h"
#include "renderer/image_io/image_read.h"
#include "renderer/image_io/layer_window.h"

namespace plinket {

class LayerSource {
 public:
  // No input: the test card. Throws RunError for a missing or unreadable file or a sequence
  // missing one of the frames, UsageError for a malformed sequence pattern.
  // pick: the channels to take as colour and alpha (--channels), empty for by name. Files of
  // more than max_pixels pixels are refused before their pixels are read.
  static LayerSource Open(const std::optional<std::string>& input, const FrameRange& frames,
                          const ChannelPick& pick = {}, std::int64_t max_pixels = kDefaultMaxPixels,
                          LayerWindowChoice window = LayerWindowChoice::kDisplay);

  // The layer's size: the first frame's window's.
  int width() const { return WindowOf(*first_).width; }
  int height() const { return WindowOf(*first_).height; }
  // The layer of a frame's image, in its file's pixels.
  LayerWindow WindowOf(const ImageFile& image) const {
    return LayerWindowOf(image.header, window_);
  }
  LayerWindowChoice window() const { return window_; }
  PixelDepth native_depth() const { return first_->native_depth; }
  // The first frame's image: its channels, colour space, windows and metadata stand for all.
  const ImageFile& first() const { return *first_; }
  bool is_sequence() const { return sequence_.has_value(); }
  // "the test card", "\"shot.png\"", "sequence \"shot_%04d.exr\"".
  std::string Describe() const;
  // Every file the run reads.
  const std::vector<std::string>& files() const { return files_; }

  // For a still, once its pixels are in the layer world: lets go of the file's copy of them,
  // which nothing reads again unless extra channels or other parts pass through from it. The
  // header stays.
  void ReleaseStillPixels();

  // The layer at frame; throws RunError when a sequence frame cannot be read or differs in size
  // from the first.
  std::shared_ptr<const ImageFile> Frame(std::int64_t frame) const;

 private:
  // Throws RunError when the layer of image is larger than a layer may be.
  void CheckLayer(const std::string& path, const ImageFile& image) const;

  std::optional<std::string> single_;
  std::optional<FramePattern> sequence_;
  std::int64_t first_frame_ = 0;
  ChannelPick pick_;
  std::int64_t max_pixels_ = kDefaultMaxPixels;
  LayerWindowChoice window_ = LayerWindowChoice::kDisplay;
  std::shared_ptr<const ImageFile> first_;
  std::vector<std::string> files_;
};

}  // namespace plinket
