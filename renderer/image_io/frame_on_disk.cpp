#include "renderer/image_io/frame_on_disk.h"

#include <OpenImageIO/imageio.h>

#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "renderer/image_io/image_header.h"
#include "renderer/image_io/image_open.h"
#include "renderer/image_io/library_messages.h"

namespace plinket {

namespace {

namespace fs = std::filesystem;

std::string Size(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// Why the open file is not the frame expected, header first, so that nothing is allocated for
// what a damaged header claims; then every part's pixels, as a truncated file fails only there.
std::string WhyNotWhole(OIIO::ImageInput& input, const ExpectedFrame& expected) {
  if (input.format_name() != expected.format) {
    return std::string("is a file of the ") + input.format_name() + " format, not " +
           expected.format;
  }
  const OIIO::ImageSpec header = HeaderOf(input);
  const bool alpha_left_out =
      expected.opaque_alpha_left_out && expected.channels == 4 && header.nchannels == 3;
  if (header.nchannels != expected.channels && !alpha_left_out) {
    return "has " + std::to_string(header.nchannels) + " channels, not " +
           std::to_string(expected.channels);
  }
  const int width = expected.keeps_display_window ? header.full_width : header.width;
  const int height = expected.keeps_display_window ? header.full_height : header.height;
  if (width != expected.width || height != expected.height) {
    return "is " + Size(width, height) + ", not " + Size(expected.width, expected.height);
  }
  // A part never holds more than the frame's display window.
  const std::int64_t most = std::int64_t{expected.width} * expected.height;
  std::vector<unsigned char> pixels;
  OIIO::ImageSpec part;
  for (int subimage = 0; input.seek_subimage(subimage, 0, part); ++subimage) {
    if (part.deep) {
      continue;
    }
    if (part.width <= 0 || part.height <= 0 || part.depth != 1 || part.nchannels <= 0 ||
        std::int64_t{part.width} * part.height > most) {
      return "holds a part of " + Size(part.width, part.height) + " pixels";
    }
    pixels.resize(part.image_bytes(/*native=*/true));
    if (!input.read_image(subimage, 0, 0, part.nchannels, OIIO::TypeDesc::UNKNOWN, pixels.data())) {
      return "cannot be read whole: " + OneLine(input.geterror());
    }
  }
  return "";
}

}  // namespace

std::string WhyNotWhole(const std::string& path, const ExpectedFrame& expected) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // Anything but a regular file (a FIFO would block the reader) is never a frame of ours.
  if (!fs::is_regular_file(status)) {
    return "is not a regular file";
  }
  if (fs::file_size(path, error) == 0) {
    return "is empty";
  }
  LibraryMessages messages;
  try {
    std::string why;
    const std::unique_ptr<OIIO::ImageInput> input = OpenImageInput(path, why);
    std::string fault = input ? WhyNotWhole(*input, expected) : "cannot be read: " + OneLine(why);
    const std::string words = messages.Finish();
    return fault.empty() ? fault : WithLibraryWords(fault, words);
  } catch (const std::bad_alloc&) {
    return "cannot be read: not enough memory to read it";
  } catch (const std::exception& thrown) {
    return std::string("cannot be read: the image library failed on it (") + thrown.what() + ")";
  }
}

}  // namespace plinket
