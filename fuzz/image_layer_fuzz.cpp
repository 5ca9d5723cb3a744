// An image file of arbitrary bytes, opened as the renderer opens its input and turned into a
// layer at each depth, of its data window and of its display window with the data placed in
// it: either the file becomes a layer of its window's size or it is refused with one RunError. The
// first byte picks the file's extension (and with it the one reader the image library gives the
// file), the rest is the file. Files whose header claims more than a small picture are passed over
// here: reading them whole is a matter of memory, not of parsing.
#include <OpenImageIO/imageio.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>

#include "fuzz/scratch_file.h"
#include "renderer/base/run_failure.h"
#include "renderer/image_io/image_header.h"
#include "renderer/image_io/image_to_layer.h"
#include "renderer/image_io/layer_source.h"

namespace {

constexpr const char* kExtensions[] = {".png", ".jpg", ".tif",  ".exr",  ".gif", ".bmp",
                                       ".tga", ".pnm", ".webp", ".heif", ".hdr", ".rla"};
constexpr std::int64_t kMaxValues = std::int64_t{1} << 16;

bool SmallEnough(const std::string& path) {
  OIIO::ImageSpec header;
  try {
    // Opened as the renderer opens it, with the files it refuses unread refused here too.
    header = plinket::ReadHeader(path);
  } catch (const std::bad_alloc&) {
    // Some readers make room for the picture while they open it and let the failure through
    // (the renderer reports it as out of memory): a header of more than a small picture.
    return false;
  }
  // An unopened file (width 0) passes: the reader's own refusal is what is tested. A display
  // window is a layer too, of four channels.
  return header.width <= 1 << 12 && header.height <= 1 << 12 && header.nchannels <= 64 &&
         std::int64_t{header.width} * header.height * header.nchannels *
                 std::max(header.depth, 1) <=
             kMaxValues &&
         std::abs(std::int64_t{header.full_width} * header.full_height) * 4 <= kMaxValues;
}

}  // namespace

// Leaks are not looked for here. OpenImageIO's PNG reader leaves libpng's error path by a long
// jump, which skips the destructor of the message string it is building, once per unreadable
// file; telling that leak from one of ours takes the whole stack of every allocation, which
// costs this target most of its inputs. The image-file tests read every format under
// LeakSanitizer instead. And libpng makes room for a chunk of whatever length it claims (a few
// hundred bytes can claim 1.7 GB), OpenEXR for a header attribute: an allocation beyond any
// picture this target reads fails (malloc answers null, new throws: throwing_new.cpp), which
// the libraries report as an unreadable file. Their memory then passes between the
// sanitizer's new and that one, so which of them allocated is not checked against which frees.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0:alloc_dealloc_mismatch=0:"
         "allocator_may_return_null=1:max_allocation_size_mb=256";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // One thread, so a fault is found where it happens and each input costs the same.
  OIIO::attribute("threads", 1);
  // The renderer catches stderr while a reader runs (to fold the libraries' lines into its
  // own), so a fault inside a reader would be reported into that catch and lost with the
  // process: the sanitizers report to a copy of stderr made before any catch.
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(dup(2))));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const char* extension = kExtensions[data[0] % std::size(kExtensions)];
  const std::string path = plinket_fuzz::WriteScratchFile(data + 1, size - 1, extension);
  if (!SmallEnough(path)) {
    return 0;
  }
  try {
    const plinket::LayerSource source =
        plinket::LayerSource::Open(path, plinket::FrameRange::Between(0, 0));
    const plinket::ImageFile& image = *source.Frame(0);
    const plinket::ChannelLayout& layout = image.channels;
    const auto inside = [&](int c) { return c >= 0 && c < image.header.nchannels; };
    if (image.width() <= 0 || image.height() <= 0 ||
        image.pixels.size() != image.header.image_bytes() || !inside(layout.colour[0]) ||
        !inside(layout.colour[1]) || !inside(layout.colour[2]) ||
        (layout.alpha != -1 && !inside(layout.alpha))) {
      std::abort();
    }
    const plinket::LayerWindow display = source.WindowOf(image);
    if (source.width() != display.width || source.height() != display.height) {
      std::abort();
    }
    for (const plinket::PixelDepth depth :
         {plinket::PixelDepth::k8, plinket::PixelDepth::k16, plinket::PixelDepth::kFloat}) {
      (void)plinket::ToLayerWorld(image, depth);
      (void)plinket::ToLayerWorld(image, depth, nullptr, display);
    }
  } catch (const plinket::RunError&) {
  }
  return 0;
}
