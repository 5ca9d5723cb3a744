/*
 * Decides which storage traits of an input the frames made from it take over. StorageFor starts
 * from an all-default answer and fills in type, compression and tiles separately, each only when
 * its own test passes, so one refusal leaves the others standing. The type and bit depth go
 * through FormatHolds, which tries them out in memory.
 */
#include "renderer/image_io/input_storage.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>
#include <OpenImageIO/strutil.h>

#include <cmath>
#include <exception>
#include <vector>

#include "renderer/image_io/format_compressions.h"
#include "renderer/image_io/image_header.h"
#include "renderer/image_io/library_messages.h"

namespace plinket {

bool FormatHolds(const std::string& output, OIIO::TypeDesc type, int bits) {
  try {
    auto writer = OIIO::ImageOutput::create(output);
    if (!writer || !writer->supports("ioproxy")) {
      return false;
    }
    OIIO::ImageSpec header(1, 1, 3, type);
    if (bits != 0) {
      header.attribute("oiio:BitsPerSample", bits);
    }
    std::vector<unsigned char> bytes;
    OIIO::Filesystem::IOVecOutput sink(bytes);
    // Set before open, so the bytes go to the vector; output only serves to choose the format.
    writer->set_ioproxy(&sink);
    // A writer or reader may say on stderr why it will not; the answer is all that is wanted.
    LibraryMessages quiet;
    const std::vector<unsigned char> pixel(header.pixel_bytes(), 0);
    if (!writer->open(output, header) || !writer->write_scanline(0, 0, type, pixel.data()) ||
        !writer->close()) {
      quiet.Finish();
      return false;
    }
    OIIO::Filesystem::IOMemReader source(bytes.data(), bytes.size());
    auto reader = OIIO::ImageInput::open(output, nullptr, &source);
    quiet.Finish();
    if (!reader) {
      return false;
    }
    const OIIO::ImageSpec back = HeaderOf(*reader);
    const int all_bits = static_cast<int>(type.size()) * 8;
    // Compares what came back, since a writer may store another type than asked. A missing
    // attribute counts as the full width: for UINT16 that is 16, which matches bits 0 but not 10.
    return back.format == type &&
           back.get_int_attribute("oiio:BitsPerSample", all_bits) == (bits != 0 ? bits : all_bits);
  } catch (const std::exception&) {
    return false;
  }
}

InputStorage StorageFor(const ImageFile& input, const std::string& output, bool type_from_input) {
  InputStorage storage;
  const auto writer = OIIO::ImageOutput::create(output);
  if (input.format.empty() || !writer) {
    return storage;  // the test card was never stored
  }
  if (input.format == writer->format_name()) {
    storage.same_format = input.format;
  }
  const OIIO::ImageSpec& header = input.header;
  if (type_from_input) {
    const OIIO::TypeDesc type = input.ChannelType(input.channels.colour[0]);
    int bits = header.get_int_attribute("oiio:BitsPerSample", 0);
    // Only a depth narrower than the type is kept: 10 in a UINT16 stays 10, while 16 becomes 0.
    if (bits <= 0 || bits >= static_cast<int>(type.size()) * 8) {
      bits = 0;
    }
    if (FormatHolds(output, type, bits)) {
      storage.type = type;
      storage.bits = bits;
    }
  }
  const std::string compression = header.get_string_attribute("compression");
  // When TakesCompression gives no answer, the name is kept only between files of one format.
  if (!compression.empty() &&
      TakesCompression(compression, output).value_or(!storage.same_format.empty())) {
    storage.compression = compression;
    // An EXR's DWA level is an attribute of its own; the writer takes it after the name.
    const float level = header.get_float_attribute("openexr:dwaCompressionLevel", 0.0f);
    // A level of 45 turns "dwaa" into "dwaa:45"; a missing or zero level leaves the bare name.
    if (OIIO::Strutil::istarts_with(compression, "dwa") && level > 0) {
      storage.compression += ":" + std::to_string(static_cast<int>(std::lround(level)));
    }
  }
  if (!storage.same_format.empty() && header.tile_width > 0 && header.tile_height > 0 &&
      writer->supports("tiles")) {
    storage.tile_width = header.tile_width;
    storage.tile_height = header.tile_height;
  }
  return storage;
}

}  // namespace plinket
