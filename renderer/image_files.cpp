#include "renderer/image_files.h"

#include <OpenImageIO/imageio.h>

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "renderer/run_failure.h"

namespace plinket {

namespace {

namespace fs = std::filesystem;

std::string Lowercase(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

std::string ExtensionOf(const std::string& path) {
  return Lowercase(fs::path(path).extension().string());
}

// OpenImageIO's messages can run over several lines (libpng's reader adds two of its own);
// a fault is reported on one.
std::string OneLine(const std::string& text) {
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string part = text.substr(start, end - start);
    while (!part.empty() && (part.back() == '\r' || part.back() == ' ')) {
      part.pop_back();
    }
    if (!part.empty()) {
      line += (line.empty() ? "" : "; ") + part;
    }
    start = end + 1;
  }
  return line;
}

PixelDepth NativeDepth(const OIIO::TypeDesc& format) {
  switch (format.basetype) {
    case OIIO::TypeDesc::UINT8:
    case OIIO::TypeDesc::INT8:
      return PixelDepth::k8;
    case OIIO::TypeDesc::UINT16:
    case OIIO::TypeDesc::INT16:
      return PixelDepth::k16;
    default:
      return PixelDepth::kFloat;
  }
}

struct FileLayout {
  OIIO::TypeDesc type;
  int channels;
};

FileLayout LayoutFor(const std::string& extension, PF_PixelFormat format) {
  const bool jpeg = extension == ".jpg" || extension == ".jpeg";
  if (jpeg) {
    return {OIIO::TypeDesc::UINT8, 3};
  }
  if (extension == ".exr") {
    return {OIIO::TypeDesc::FLOAT, 4};
  }
  switch (format) {
    case PF_PixelFormat_ARGB32:
      return {OIIO::TypeDesc::UINT8, 4};
    case PF_PixelFormat_ARGB64:
      return {OIIO::TypeDesc::UINT16, 4};
    default:
      return extension == ".png" ? FileLayout{OIIO::TypeDesc::UINT16, 4}
                                 : FileLayout{OIIO::TypeDesc::FLOAT, 4};
  }
}

// A channel of the layer as a fraction of full: 8 bits over 255, 16 bits over 32768.
template <typename Pixel>
void Fractions(const Pixel& pixel, double maximum, double out[4]) {
  out[0] = pixel.red / maximum;
  out[1] = pixel.green / maximum;
  out[2] = pixel.blue / maximum;
  out[3] = pixel.alpha / maximum;
}

void FractionsAt(const simhost::World& world, int x, int y, double out[4]) {
  switch (world.pixel_format()) {
    case PF_PixelFormat_ARGB32:
      Fractions(world.At<PF_Pixel8>(x, y), 255.0, out);
      break;
    case PF_PixelFormat_ARGB64:
      Fractions(world.At<PF_Pixel16>(x, y), PF_MAX_CHAN16, out);
      break;
    default:
      Fractions(world.At<PF_PixelFloat>(x, y), 1.0, out);
      break;
  }
}

template <typename Channel>
Channel Quantised(double fraction, double maximum) {
  const double clamped = fraction > 0 ? std::min(fraction, 1.0) : 0.0;
  return static_cast<Channel>(std::lround(clamped * maximum));
}

// The file's pixels, packed, in the file's channel order red, green, blue(, alpha).
std::vector<unsigned char> FilePixels(const simhost::World& world, const FileLayout& layout) {
  const std::size_t count = static_cast<std::size_t>(world.width()) * world.height();
  const std::size_t channel_size = layout.type.size();
  std::vector<unsigned char> bytes(count * layout.channels * channel_size);
  unsigned char* next = bytes.data();
  for (int y = 0; y < world.height(); ++y) {
    for (int x = 0; x < world.width(); ++x) {
      double fractions[4];
      FractionsAt(world, x, y, fractions);
      for (int c = 0; c < layout.channels; ++c, next += channel_size) {
        if (layout.type == OIIO::TypeDesc::UINT8) {
          *next = Quantised<std::uint8_t>(fractions[c], 255.0);
        } else if (layout.type == OIIO::TypeDesc::UINT16) {
          // 16-bit layers map 0..32768 onto 0..65535 by this rounding; the way back
          // (round(v * 32768 / 65535)) gives every layer value again.
          const std::uint16_t value = Quantised<std::uint16_t>(fractions[c], 65535.0);
          std::memcpy(next, &value, sizeof value);
        } else {
          const float value = static_cast<float>(fractions[c]);
          std::memcpy(next, &value, sizeof value);
        }
      }
    }
  }
  return bytes;
}

}  // namespace

RgbaImage ReadImageFile(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    throw RunError("input \"" + path + "\" " +
                   (fs::exists(path, error) ? "is not a file" : "does not exist"));
  }
  auto input = OIIO::ImageInput::open(path);
  if (!input) {
    throw RunError("cannot read input \"" + path + "\": " + OneLine(OIIO::geterror()));
  }
  // The dimensions, channel count, format and alpha index are all this reader needs.
  const OIIO::ImageSpec layout_of_file = input->spec_dimensions(0);
  if (layout_of_file.width <= 0 || layout_of_file.height <= 0 || layout_of_file.nchannels <= 0 ||
      layout_of_file.depth > 1) {
    throw RunError("input \"" + path + "\" is not a 2D image");
  }
  const int channels = layout_of_file.nchannels;
  std::vector<double> file(static_cast<std::size_t>(layout_of_file.width) * layout_of_file.height *
                           channels);
  if (!input->read_image(0, 0, 0, channels, OIIO::TypeDesc::DOUBLE, file.data())) {
    throw RunError("cannot read input \"" + path + "\": " + OneLine(input->geterror()));
  }
  RgbaImage image;
  image.width = layout_of_file.width;
  image.height = layout_of_file.height;
  image.native_depth = NativeDepth(layout_of_file.format);
  image.rgba.resize(static_cast<std::size_t>(layout_of_file.width) * layout_of_file.height * 4);
  const bool grey = channels < 3;
  const int alpha = layout_of_file.alpha_channel >= 0 ? layout_of_file.alpha_channel
                    : channels == 2                   ? 1
                    : channels >= 4                   ? 3
                                                      : -1;
  for (std::size_t i = 0;
       i < static_cast<std::size_t>(layout_of_file.width) * layout_of_file.height; ++i) {
    const double* source = &file[i * channels];
    double* target = &image.rgba[i * 4];
    target[0] = source[0];
    target[1] = grey ? source[0] : source[1];
    target[2] = grey ? source[0] : source[2];
    target[3] = alpha >= 0 ? source[alpha] : 1.0;
  }
  return image;
}

bool IsWritableExtension(const std::string& path) {
  const std::string extension = ExtensionOf(path);
  for (const char* known : {".png", ".tif", ".tiff", ".exr", ".jpg", ".jpeg"}) {
    if (extension == known) {
      return true;
    }
  }
  return false;
}

std::string TemporaryPathFor(const std::string& path) {
  const fs::path target(path);
  // Built by appending: GCC 12 at -O3 warns falsely about "." + std::string (its bug 105329).
  std::string name = ".";
  name += target.filename().string();
  name += ".part";
  name += std::to_string(::getpid());
  return (target.parent_path() / name).string();
}

void WriteFrameFile(const simhost::World& world, const std::string& path) {
  const std::string extension = ExtensionOf(path);
  const FileLayout layout = LayoutFor(extension, world.pixel_format());
  const std::string temporary = TemporaryPathFor(path);
  // The writer is chosen by the final name; the temporary one only receives the bytes.
  auto output = OIIO::ImageOutput::create(path);
  if (!output) {
    throw RunError("cannot write \"" + path + "\": " + OneLine(OIIO::geterror()));
  }
  OIIO::ImageSpec header(world.width(), world.height(), layout.channels, layout.type);
  if (layout.channels == 4) {
    header.alpha_channel = 3;
  }
  if (extension == ".jpg" || extension == ".jpeg") {
    header.attribute("Compression", "jpeg:95");
  }
  if (extension == ".png") {
    // zlib level 3 writes a frame in about 60% of the time of the default level 6, for files
    // about a fifth larger; writing, not rendering, sets the pace of a run.
    header.attribute("png:compressionLevel", 3);
  }
  const std::vector<unsigned char> bytes = FilePixels(world, layout);
  std::error_code ignored;
  if (!output->open(temporary, header) || !output->write_image(layout.type, bytes.data()) ||
      !output->close()) {
    const std::string why = OneLine(output->geterror());
    output.reset();
    fs::remove(temporary, ignored);
    throw RunError("cannot write \"" + path + "\": " + why);
  }
  output.reset();
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) {
    fs::remove(temporary, ignored);
    throw RunError("cannot write \"" + path + "\": " + error.message());
  }
}

}  // namespace plinket
