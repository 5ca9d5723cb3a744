/*
 * Finds a format's row in a constant table by the path's extension, then searches that row's list
 * for a compression as a whole word.
 */
#include "renderer/image_io/format_compressions.h"

#include <OpenImageIO/strutil.h>

#include <filesystem>

namespace plinket {

namespace {

constexpr FormatCompressions kCompressions[] = {
    {" .exr ", "none, rle, zips, zip, piz, pxr24, b44, b44a, dwaa, dwab", 1, 1000},
    {" .tif .tiff ", "none, lzw, zip, packbits, jpeg", 1, 100},
    {" .png ", "zip", 0, 9},
    {" .jpg .jpeg ", "jpeg", 1, 100},
    {" .webp ", "webp", 1, 100},
};

}  // namespace

const FormatCompressions* CompressionsOf(const std::string& output) {
  // With the spaces, ".tif" cannot match inside ".tiff"; a path without an extension gives two
  // spaces, which no row holds.
  const std::string extension =
      " " + OIIO::Strutil::lower(std::filesystem::path(output).extension().string()) + " ";
  for (const FormatCompressions& format : kCompressions) {
    if (std::string(format.extensions).find(extension) != std::string::npos) {
      return &format;
    }
  }
  return nullptr;
}

std::optional<bool> TakesCompression(const std::string& name, const std::string& output) {
  const FormatCompressions* format = CompressionsOf(output);
  if (format == nullptr) {
    return std::nullopt;
  }
  // Separators at both ends keep "pxr" from matching "pxr24"; case counts, and a name still
  // carrying ":QUALITY" is not found.
  return (std::string(", ") + format->names + ", ").find(", " + name + ", ") != std::string::npos;
}

}  // namespace plinket
