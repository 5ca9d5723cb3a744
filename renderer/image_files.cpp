#include "renderer/image_files.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "renderer/library_messages.h"
#include "renderer/run_failure.h"
#include "renderer/whole_file_write.h"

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

// Where colour and alpha sit among a file's channels, found by name (R, G, B, A; Y for grey; an
// RGB file without a channel named alpha is opaque), else by position: one channel grey, two
// grey and alpha, three RGB, four or more RGB then alpha.
struct ChannelLayout {
  int colour[3] = {0, 0, 0};
  int alpha = -1;
};

ChannelLayout FindChannels(const OIIO::ImageSpec& spec) {
  const int count = spec.nchannels;
  const auto named = [&](std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const int index = spec.channelindex(name);
      if (index >= 0 && index < count) {
        return index;
      }
    }
    return -1;
  };
  const int red = named({"R", "r", "red"});
  const int green = named({"G", "g", "green"});
  const int blue = named({"B", "b", "blue"});
  const int grey = named({"Y", "y", "L", "grey", "gray"});
  ChannelLayout layout;
  if ((red >= 0 && green >= 0 && blue >= 0) || grey >= 0) {
    const bool rgb = red >= 0 && green >= 0 && blue >= 0;
    layout.colour[0] = rgb ? red : grey;
    layout.colour[1] = rgb ? green : grey;
    layout.colour[2] = rgb ? blue : grey;
    layout.alpha = named({"A", "a", "alpha"});
    if (layout.alpha < 0 && spec.alpha_channel >= 0 && spec.alpha_channel < count) {
      layout.alpha = spec.alpha_channel;
    }
    return layout;
  }
  // Names that say nothing (TGA's reader calls grey and alpha "R, G"): by position.
  if (count >= 3) {
    layout.colour[1] = 1;
    layout.colour[2] = 2;
  }
  layout.alpha = count == 2 ? 1 : count >= 4 ? 3 : -1;
  return layout;
}

}  // namespace

RgbaImage ReadImageFile(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    throw RunError("input \"" + path + "\" " +
                   (fs::exists(path, error) ? "is not a file" : "does not exist"));
  }
  const auto cannot_read = [&](const std::string& why, LibraryMessages& messages) {
    return RunError("cannot read input \"" + path +
                    "\": " + WithLibraryWords(OneLine(why), messages.Finish()));
  };
  // OpenImageIO's parallel strip decoding crashes on a truncated TIFF (in zlib, from its thread
  // pool, whatever the reader's own thread count); frames are read side by side already.
  static const bool one_thread = OIIO::attribute("threads", 1);
  static_cast<void>(one_thread);
  LibraryMessages messages;
  auto input = OIIO::ImageInput::open(path);
  if (!input) {
    throw cannot_read(OIIO::geterror(), messages);
  }
  // The layout comes from the file's full description, the same one the read goes by: the
  // dimensions-only copy and some readers' alpha index cannot be trusted alone (GIF reports
  // alpha as channel 4 of 4).
  const OIIO::ImageSpec file_spec = input->spec(0, 0);
  if (file_spec.width <= 0 || file_spec.height <= 0 || file_spec.nchannels <= 0 ||
      file_spec.depth > 1) {
    throw RunError("input \"" + path + "\" is not a 2D image");
  }
  const ChannelLayout layout = FindChannels(file_spec);
  const int channels = file_spec.nchannels;
  const std::size_t pixels = static_cast<std::size_t>(file_spec.width) * file_spec.height;
  std::vector<double> file(pixels * static_cast<std::size_t>(channels));
  if (!input->read_image(0, 0, 0, channels, OIIO::TypeDesc::DOUBLE, file.data())) {
    throw cannot_read(input->geterror(), messages);
  }
  messages.Finish();
  RgbaImage image;
  image.width = file_spec.width;
  image.height = file_spec.height;
  image.native_depth = NativeDepth(file_spec.format);
  image.rgba.resize(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    const double* source = &file[i * static_cast<std::size_t>(channels)];
    double* target = &image.rgba[i * 4];
    for (int c = 0; c < 3; ++c) {
      target[c] = source[layout.colour[c]];
    }
    target[3] = layout.alpha >= 0 ? source[layout.alpha] : 1.0;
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

std::vector<unsigned char> EncodeFrame(const simhost::World& world, const std::string& path) {
  const std::string extension = ExtensionOf(path);
  const FileLayout layout = LayoutFor(extension, world.pixel_format());
  auto output = OIIO::ImageOutput::create(path);
  if (!output || !output->supports("ioproxy")) {
    throw RunError("cannot write \"" + path + "\": " + OneLine(OIIO::geterror()));
  }
  OIIO::ImageSpec header(world.width(), world.height(), layout.channels, layout.type);
  if (layout.channels == 4) {
    header.alpha_channel = 3;
  }
  // Without this, TIFF and EXR writers stamp the time of writing, and the same frame written
  // twice would differ.
  header.attribute("DateTime", "");
  if (extension == ".jpg" || extension == ".jpeg") {
    header.attribute("Compression", "jpeg:95");
  }
  if (extension == ".png") {
    // zlib level 3 writes a frame in about 60% of the time of the default level 6, for files
    // about a fifth larger; writing, not rendering, sets the pace of a run.
    header.attribute("png:compressionLevel", 3);
  }
  const std::vector<unsigned char> pixels = FilePixels(world, layout);
  // Encoded into memory, where writing cannot fail part-way: the PNG writer would not report a
  // failed write, and libjpeg's default handler would end the process from a frame's thread.
  std::vector<unsigned char> bytes;
  OIIO::Filesystem::IOVecOutput proxy(bytes);
  output->set_ioproxy(&proxy);
  if (!output->open(path, header) || !output->write_image(layout.type, pixels.data()) ||
      !output->close()) {
    throw RunError("cannot write \"" + path + "\": " + OneLine(output->geterror()));
  }
  return bytes;
}

void WriteFrameFile(const simhost::World& world, const std::string& path) {
  WriteWholeFile(EncodeFrame(world, path), path);
}

}  // namespace plinket
