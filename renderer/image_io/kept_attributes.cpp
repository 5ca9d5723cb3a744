#include "renderer/image_io/kept_attributes.h"

#include <OpenImageIO/imageio.h>
#include <OpenImageIO/strutil.h>

#include <algorithm>
#include <vector>

namespace plinket {

namespace {

// Whether prefix names one of the image library's formats ("png", "tiff", "openexr", ...).
bool IsFormatName(const std::string& prefix) {
  static const std::vector<std::string> kFormats =
      OIIO::Strutil::splits(OIIO::get_string_attribute("format_list"), ",");
  return std::find(kFormats.begin(), kFormats.end(), prefix) != kFormats.end();
}

// A format's own attributes that say something of the picture, kept between files of that
// format: every DPX one but how its samples are laid out (which follows the frame's channels and
// bits), and a JPEG's chroma subsampling, a part of its quality. EXR, TIFF and PNG keep only
// storage in their own attributes; what is metadata there has a name of its own.
bool DescribesThePicture(const std::string& format, const std::string& attribute) {
  if (format == "dpx") {
    for (const char* layout :
         {"ImageDescriptor", "Packing", "EndOfLinePadding", "EndOfImagePadding"}) {
      if (attribute == layout) {
        return false;
      }
    }
    return true;
  }
  return format == "jpeg" && attribute == "subsampling";
}

}  // namespace

bool KeptAttribute(const std::string& name, bool converted, const std::string& same_format) {
  // What the writer decides for itself, or what this frame sets anew.
  for (const char* ours : {"compression", "Compression", "PixelAspectRatio", "Software",
                           "planarconfig", "Orientation"}) {
    if (name == ours) {
      return false;
    }
  }
  // A profile describes the input's colours, not converted ones.
  if (converted && name == "ICCProfile") {
    return false;
  }
  const std::size_t colon = name.find(':');
  if (colon == std::string::npos) {
    return true;
  }
  // The library's own (oiio:) describe how the file was read, but for a part's name, which a
  // multi-part file needs; a format's own (png:, tiff:, openexr:, jpeg:, ...) how it was
  // stored; every other namespace (Exif, IPTC, XMP, a studio's own) is the input's metadata.
  const std::string prefix = name.substr(0, colon);
  if (prefix == "oiio") {
    return name == "oiio:subimagename";
  }
  if (!IsFormatName(prefix)) {
    return true;
  }
  return prefix == same_format && DescribesThePicture(prefix, name.substr(colon + 1));
}

}  // namespace plinket
