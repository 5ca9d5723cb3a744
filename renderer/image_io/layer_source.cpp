/*
 * Sets up the layer's input in one of three modes, told apart by which optional is set: single_
 * for a still, sequence_ for a sequence, neither for the test card. Open leaves one image in
 * first_, which answers for the size, channels and metadata from then on. Frame hands that image
 * out again or, for a later sequence frame, reads the file anew, holds it against first_ and does
 * not keep it. first_ therefore stays set for the object's life, even once ReleaseStillPixels has
 * dropped its pixels.
 */
#include "renderer/image_io/layer_source.h"

#include <filesystem>
#include <system_error>

#include "renderer/base/run_failure.h"
#include "renderer/image_io/image_files.h"
#include "renderer/image_io/test_card.h"

namespace plinket {

LayerSource LayerSource::Open(const std::optional<std::string>& input, const FrameRange& frames,
                              const ChannelPick& pick, std::int64_t max_pixels,
                              LayerWindowChoice window) {
  LayerSource source;
  source.pick_ = pick;
  source.max_pixels_ = max_pixels;
  source.window_ = window;
  if (!input) {
    source.first_ = std::make_shared<const ImageFile>(DrawTestCard());
    return source;
  }
  std::error_code error;
  // A file that exists is read as it is, even if its name holds a '%' or '#'.
  if (std::filesystem::exists(*input, error) || !LooksLikePattern(*input)) {
    source.single_ = *input;
    source.first_ = std::make_shared<const ImageFile>(ReadImageFile(*input, pick, max_pixels));
    source.files_ = {*input};
    source.CheckLayer(*input, *source.first_);
    return source;
  }
  source.sequence_ = FramePattern::Parse(*input, "input sequence");
  frames.ForEach([&](std::int64_t frame) {
    const std::string path = source.sequence_->PathFor(frame);
    // Only presence is checked for each frame; a later frame that is damaged or of another size is
    // found when Frame reads it. With an error code given, a path that cannot be examined counts
    // as missing instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) {
      throw RunError("input sequence \"" + *input + "\" has no frame " + std::to_string(frame) +
                     " (\"" + path + "\")");
    }
    source.files_.push_back(path);
  });
  // first_frame_ and files_.front() must name the same frame, because Frame returns first_ for
  // that number without looking at its path. The range must hold at least one frame, or front()
  // has nothing to give.
  source.first_frame_ = frames.First();
  source.first_ =
      std::make_shared<const ImageFile>(ReadImageFile(source.files_.front(), pick, max_pixels));
  source.CheckLayer(source.files_.front(), *source.first_);
  return source;
}

void LayerSource::CheckLayer(const std::string& path, const ImageFile& image) const {
  // A display window larger than the data window becomes a layer of its own size, whose room
  // is made later: it keeps to the limits the data window was read within.
  const LayerWindow layer = WindowOf(image);
  // A 100 x 100 data window in a 20000 x 20000 display window passes the read, yet asks for a
  // layer of 400 million pixels.
  if (layer.width != image.width() || layer.height != image.height()) {
    CheckLayerSize(path, layer.width, layer.height, max_pixels_, "has a display window of");
  }
}

std::string LayerSource::Describe() const {
  if (single_) {
    return "\"" + *single_ + "\"";
  }
  if (sequence_) {
    return "sequence \"" + sequence_->Text() + "\"";
  }
  return "the test card";
}

void LayerSource::ReleaseStillPixels() {
  // A sequence is left alone because Frame may still be asked for its first frame, pixels
  // included.
  if (sequence_ || !first_->channels.extras.empty() || !first_->parts.empty()) {
    return;
  }
  // The image is shared as const, so a new one is built without the pixels instead of clearing the
  // old. Anyone still holding the old pointer keeps its pixels alive. A field that is read after
  // the release must be copied here.
  auto described = std::make_shared<ImageFile>();
  described->header = first_->header;
  described->channel_types = first_->channel_types;
  described->format = first_->format;
  described->channels = first_->channels;
  described->native_depth = first_->native_depth;
  described->colour_space = first_->colour_space;
  described->parts_not_read = first_->parts_not_read;
  first_ = std::move(described);
}

std::shared_ptr<const ImageFile> LayerSource::Frame(std::int64_t frame) const {
  if (!sequence_ || frame == first_frame_) {
    return first_;
  }
  const std::string path = sequence_->PathFor(frame);
  auto image = std::make_shared<const ImageFile>(ReadImageFile(path, pick_, max_pixels_));
  const LayerWindow layer = WindowOf(*image);
  const LayerWindow first_layer = WindowOf(*first_);
  if (layer.width != first_layer.width || layer.height != first_layer.height) {
    const std::string window = window_ == LayerWindowChoice::kDisplay ? "display window " : "";
    throw RunError("input \"" + path + "\" is " + window + std::to_string(layer.width) + "x" +
                   std::to_string(layer.height) + ", unlike the sequence's first frame (" +
                   std::to_string(first_layer.width) + "x" + std::to_string(first_layer.height) +
                   ")");
  }
  // The sizes already match, so only the place can differ. With kData a moved window is accepted,
  // since the layer's 0,0 moves with it.
  if (window_ == LayerWindowChoice::kDisplay && layer != first_layer) {
    throw RunError("input \"" + path + "\" has its display window at " + std::to_string(layer.x) +
                   "," + std::to_string(layer.y) + ", unlike the sequence's first frame (" +
                   std::to_string(first_layer.x) + "," + std::to_string(first_layer.y) + ")");
  }
  // Every frame of a sequence goes into one layer of one depth, and into frames of one type.
  const OIIO::ImageSpec& header = image->header;
  const OIIO::ImageSpec& first = first_->header;
  if (header.nchannels != first.nchannels) {
    throw RunError("input \"" + path + "\" has " + std::to_string(header.nchannels) +
                   " channels, unlike the sequence's first frame (" +
                   std::to_string(first.nchannels) + ")");
  }
  if (header.format != first.format) {
    throw RunError("input \"" + path + "\" holds " + header.format.c_str() +
                   " channels, unlike the sequence's first frame (" + first.format.c_str() +
                   "): a sequence keeps one depth");
  }
  return image;
}

}  // namespace plinket
