/*
 * Decodes a HEIF's primary image and compares the picture's real size with the size its handle
 * reports. Each libheif object gets an owner once it is obtained, so the early returns release it.
 * A failure at any step gives an empty text, the same as a picture that fits.
 */
#include "renderer/file_guards/heif_picture_size.h"

#include <libheif/heif.h>

#include <memory>

namespace plinket {

namespace {

// The release function is a template argument, so the deleter holds no state and one template
// serves all three types.
template <auto Release>
struct Releaser {
  template <typename T>
  void operator()(T* held) const {
    Release(held);
  }
};
using Context = std::unique_ptr<heif_context, Releaser<heif_context_free>>;
using Handle = std::unique_ptr<heif_image_handle, Releaser<heif_image_handle_release>>;
using Picture = std::unique_ptr<heif_image, Releaser<heif_image_release>>;

std::string Size(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

std::string HeifPictureSizeFault(const std::string& path) {
  const Context context(heif_context_alloc());
  if (!context ||
      heif_context_read_from_file(context.get(), path.c_str(), nullptr).code != heif_error_Ok) {
    return {};
  }
  heif_image_handle* primary = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) {
    return {};
  }
  // Declared after context, so it is released before it.
  const Handle handle(primary);
  // Decoded as the library decodes it: interleaved RGB, with alpha when there is some.
  const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  heif_image* decoded = nullptr;
  if (heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
          .code != heif_error_Ok) {
    return {};
  }
  const Picture picture(decoded);
  const int width = heif_image_handle_get_width(handle.get());
  const int height = heif_image_handle_get_height(handle.get());
  const int decoded_width = heif_image_get_width(picture.get(), heif_channel_interleaved);
  const int decoded_height = heif_image_get_height(picture.get(), heif_channel_interleaved);
  // Only a smaller picture is a fault: 64x64 decoded under a 128x64 header is reported, 128x128 is
  // not.
  if (decoded_width < width || decoded_height < height) {
    return "its picture is " + Size(decoded_width, decoded_height) +
           " pixels where its header says " + Size(width, height);
  }
  return {};
}

}  // namespace plinket
