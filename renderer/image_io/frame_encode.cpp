#include "renderer/image_io/frame_encode.h"

#include <Imath/half.h>
#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/strutil.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "hostapi/visit_pixel_format.h"
#include "renderer/base/run_failure.h"
#include "renderer/image_io/downsampled_pixels.h"
#include "renderer/image_io/file_frame_rate.h"
#include "renderer/image_io/frame_windows.h"
#include "renderer/image_io/image_read.h"
#include "renderer/image_io/kept_attributes.h"
#include "renderer/image_io/library_messages.h"
#include "renderer/image_io/passed_parts.h"
#include "renderer/image_io/row_writer.h"
#include "renderer/image_io/straight_colour.h"

namespace plinket {

namespace {

using OIIO::TypeDesc;

std::string FormatName(const OIIO::ImageOutput& output) {
  return output.format_name();
}

bool IsExr(const std::string& format) {
  return format == "openexr";
}

// Formats whose files hold 8 bits a channel and no more.
bool EightBitOnly(const std::string& format) {
  for (const char* name : {"jpeg", "gif", "webp", "bmp", "targa", "ico"}) {
    if (format == name) {
      return true;
    }
  }
  return false;
}

TypeDesc DefaultType(const std::string& format, PF_PixelFormat layer) {
  const auto type_for = [&](auto depth) -> TypeDesc {
    using Depth = decltype(depth);
    if (IsExr(format)) {
      return Depth::kBitsPerChannel == 8 ? TypeDesc::HALF : TypeDesc::FLOAT;
    }
    if (EightBitOnly(format)) {
      return TypeDesc::UINT8;
    }
    // An integer layer's own channel type; float goes where the format has it.
    if constexpr (Depth::kBounded) {
      return OIIO::BaseTypeFromC<typename Depth::Channel>::value;
    } else {
      return format == "png" || format == "pnm" ? TypeDesc::UINT16 : TypeDesc::FLOAT;
    }
  };
  return VisitPixelFormat(layer, type_for, [&] { return type_for(DepthFacts<PF_PixelFloat>{}); });
}

std::unique_ptr<OIIO::ImageOutput> WriterFor(const std::string& path) {
  auto output = OIIO::ImageOutput::create(path);
  // The library's HEIF writer reads past the end of the pixels it is given (seen under ASan).
  if (!output || FormatName(*output) == "heif") {
    return nullptr;
  }
  return output;
}

// Whether the writer goes through an in-memory proxy. TIFF's does not hold its Exif directory
// (which carries the colour space) through one, and some writers take no proxy at all: those
// write a file in memory instead.
bool ThroughProxy(const OIIO::ImageOutput& output) {
  return output.supports("ioproxy") && FormatName(output) != "tiff";
}

// A file that lives in memory, for writers that want a file name; its bytes once written.
class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("plinket-frame", MFD_CLOEXEC)) {}
  ~MemoryFile() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  std::string Name() const { return "/proc/self/fd/" + std::to_string(fd_); }
  std::vector<unsigned char> Bytes() const {
    std::vector<unsigned char> bytes;
    unsigned char block[65536];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd_, block, sizeof block, at);
      if (n <= 0) {
        return bytes;
      }
      bytes.insert(bytes.end(), block, block + n);
      at += n;
    }
  }

 private:
  int fd_;
};

// The channels a frame has by default: the input's. Where the format keeps channel names (EXR)
// each keeps its place and its name, the rendered colour and alpha too (diffuse.R stays
// diffuse.R, between the R, G, B and Z that pass through); elsewhere colour comes first (grey,
// or red, green and blue), then alpha, then the rest in the input's order, since those formats
// take colour and alpha by position.
std::vector<OutputChannel> InputChannels(const FrameSource& source, bool named_places) {
  const ImageFile* image = source.image;
  if (image == nullptr) {
    return {{OutputChannel::kRed, -1, "R"},
            {OutputChannel::kGreen, -1, "G"},
            {OutputChannel::kBlue, -1, "B"},
            {OutputChannel::kAlpha, -1, "A"}};
  }
  const ChannelLayout& layout = image->channels;
  const auto named = [&](OutputChannel::Kind kind, int channel, const char* ours) {
    return OutputChannel{kind, -1,
                         layout.by_position
                             ? std::string(ours)
                             : image->header.channelnames[static_cast<std::size_t>(channel)]};
  };
  std::vector<OutputChannel> rendered;
  if (layout.grey) {
    rendered.push_back(named(OutputChannel::kGrey, layout.colour[0], "Y"));
  } else {
    rendered.push_back(named(OutputChannel::kRed, layout.colour[0], "R"));
    rendered.push_back(named(OutputChannel::kGreen, layout.colour[1], "G"));
    rendered.push_back(named(OutputChannel::kBlue, layout.colour[2], "B"));
  }
  if (layout.alpha >= 0) {
    rendered.push_back(named(OutputChannel::kAlpha, layout.alpha, "A"));
  }
  const auto extra = [&](int channel) {
    return OutputChannel{OutputChannel::kExtra, channel,
                         image->header.channelnames[static_cast<std::size_t>(channel)]};
  };
  // Each rendered channel is one of the input's, but where --channels names one twice.
  const int rendered_colours = layout.grey ? 1 : 3;
  std::vector<int> sources(layout.colour, layout.colour + rendered_colours);
  if (layout.alpha >= 0) {
    sources.push_back(layout.alpha);
  }
  std::vector<int> sorted = sources;
  std::sort(sorted.begin(), sorted.end());
  const bool distinct = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
  std::vector<OutputChannel> channels;
  if (!named_places || !distinct) {
    channels = rendered;
    for (const int channel : layout.extras) {
      channels.push_back(extra(channel));
    }
    return channels;
  }
  for (int c = 0; c < image->header.nchannels; ++c) {
    const auto at = std::find(sources.begin(), sources.end(), c);
    channels.push_back(
        at != sources.end() ? rendered[static_cast<std::size_t>(at - sources.begin())] : extra(c));
  }
  return channels;
}

// An --output-channels name: one of the input's channels by its name, or R, G, B, A and Y for
// the rendered colour and alpha and the rendered colour's luminance.
OutputChannel Named(const std::string& name, const std::vector<OutputChannel>& input) {
  for (const OutputChannel& channel : input) {
    if (channel.name == name) {
      return channel;
    }
  }
  static const std::pair<const char*, OutputChannel::Kind> kOurs[] = {{"R", OutputChannel::kRed},
                                                                      {"G", OutputChannel::kGreen},
                                                                      {"B", OutputChannel::kBlue},
                                                                      {"A", OutputChannel::kAlpha},
                                                                      {"Y", OutputChannel::kGrey}};
  std::vector<std::string> known;
  for (const auto& [ours, kind] : kOurs) {
    if (name == ours) {
      return {kind, -1, name};
    }
    known.push_back(ours);
  }
  for (const OutputChannel& channel : input) {
    if (std::find(known.begin(), known.end(), channel.name) == known.end()) {
      known.push_back(channel.name);
    }
  }
  throw UsageError("--output-channels: no channel \"" + name + "\"; the channels are " +
                   OIIO::Strutil::join(known, ", "));
}

// The fraction of full of a layer channel, 8 bits over 255, 16 bits over 32768, for the pixels
// [x, x + width) of row y.
void LayerRow(const simhost::World& world, int x, int y, int width, double* rgba) {
  const auto put = [&](auto depth) {
    const auto* row = &world.At<typename decltype(depth)::Pixel>(x, y);
    for (int i = 0; i < width; ++i, rgba += 4) {
      rgba[0] = row[i].red / depth.kChannelMax;
      rgba[1] = row[i].green / depth.kChannelMax;
      rgba[2] = row[i].blue / depth.kChannelMax;
      rgba[3] = row[i].alpha / depth.kChannelMax;
    }
  };
  VisitPixelFormat(world.pixel_format(), put, [&] { put(DepthFacts<PF_PixelFloat>{}); });
}

template <typename Channel>
Channel Quantised(double fraction, double maximum) {
  const double clamped = fraction > 0 ? std::min(fraction, 1.0) : 0.0;
  return static_cast<Channel>(std::lround(clamped * maximum));
}

// One channel value into a file type of one of the bases below at `at`.
template <TypeDesc::BASETYPE Base>
void PutAs(double value, unsigned char* at) {
  if constexpr (Base == TypeDesc::UINT8) {
    *at = Quantised<std::uint8_t>(value, 255.0);
  } else if constexpr (Base == TypeDesc::UINT16) {
    // 16-bit layers map 0..32768 onto 0..65535 by this rounding; the way back
    // (round(v * 32768 / 65535)) gives every layer value again.
    const std::uint16_t v = Quantised<std::uint16_t>(value, 65535.0);
    std::memcpy(at, &v, sizeof v);
  } else if constexpr (Base == TypeDesc::HALF) {
    const Imath::half v(static_cast<float>(value));
    std::memcpy(at, &v, sizeof v);
  } else {
    static_assert(Base == TypeDesc::FLOAT);
    const float v = static_cast<float>(value);
    std::memcpy(at, &v, sizeof v);
  }
}

// One channel value into the file's type at `at`; returns the bytes it took.
std::size_t Put(TypeDesc type, double value, unsigned char* at) {
  if (type == TypeDesc::UINT8) {
    PutAs<TypeDesc::UINT8>(value, at);
  } else if (type == TypeDesc::UINT16) {
    PutAs<TypeDesc::UINT16>(value, at);
  } else if (type == TypeDesc::HALF) {
    PutAs<TypeDesc::HALF>(value, at);
  } else if (type == TypeDesc::FLOAT) {
    PutAs<TypeDesc::FLOAT>(value, at);
  } else {
    OIIO::convert_pixel_values(TypeDesc::DOUBLE, &value, type, at, 1);
  }
  return type.size();
}

// One channel of a row of float pixels into the row of file pixels (stride bytes apart,
// starting at `at`): the value LayerRow gives (over a full of 1.0) put as Put puts it, with the
// channel and the type chosen once a row instead of once a value.
template <auto Channel, TypeDesc::BASETYPE Base>
void FloatChannelAs(const PF_PixelFloat* pixels, int width, std::size_t stride, unsigned char* at) {
  for (int x = 0; x < width; ++x, at += stride) {
    PutAs<Base>(pixels[x].*Channel / 1.0, at);
  }
}

template <auto Channel>
void FloatChannelOf(const PF_PixelFloat* pixels, int width, TypeDesc type, std::size_t stride,
                    unsigned char* at) {
  if (type == TypeDesc::UINT8) {
    FloatChannelAs<Channel, TypeDesc::UINT8>(pixels, width, stride, at);
  } else if (type == TypeDesc::UINT16) {
    FloatChannelAs<Channel, TypeDesc::UINT16>(pixels, width, stride, at);
  } else if (type == TypeDesc::HALF) {
    FloatChannelAs<Channel, TypeDesc::HALF>(pixels, width, stride, at);
  } else if (type == TypeDesc::FLOAT) {
    FloatChannelAs<Channel, TypeDesc::FLOAT>(pixels, width, stride, at);
  } else {
    for (int x = 0; x < width; ++x, at += stride) {
      Put(type, pixels[x].*Channel / 1.0, at);
    }
  }
}

void FloatChannel(const PF_PixelFloat* pixels, int width, OutputChannel::Kind kind, TypeDesc type,
                  std::size_t stride, unsigned char* at) {
  switch (kind) {
    case OutputChannel::kRed:
      FloatChannelOf<&PF_PixelFloat::red>(pixels, width, type, stride, at);
      break;
    case OutputChannel::kGreen:
      FloatChannelOf<&PF_PixelFloat::green>(pixels, width, type, stride, at);
      break;
    case OutputChannel::kBlue:
      FloatChannelOf<&PF_PixelFloat::blue>(pixels, width, type, stride, at);
      break;
    default:
      FloatChannelOf<&PF_PixelFloat::alpha>(pixels, width, type, stride, at);
      break;
  }
}

// The largest channel value of an integer layer, or 0 for float.
int LayerMaximum(PF_PixelFormat layer) {
  return VisitPixelFormat(
      layer, [](auto depth) { return depth.kBounded ? static_cast<int>(depth.kChannelMax) : 0; },
      [] { return 0; });
}

// The values a channel of an integer layer can hold: 256, or 65536 for 16 bits (past 32768
// too, which a world may hold).
int TableValues(int maximum) {
  return maximum == PF_MAX_CHAN8 ? 256 : 65536;
}

// The file's bytes of a colour or alpha channel for each of those values, each made by the
// conversion of LayerRow and Put, so the table gives the very bytes of a conversion pixel by
// pixel, many times faster.
std::vector<unsigned char> ChannelTable(int maximum, TypeDesc type) {
  const int values = TableValues(maximum);
  std::vector<unsigned char> table(static_cast<std::size_t>(values) * type.size());
  unsigned char* at = table.data();
  for (int v = 0; v < values; ++v) {
    at += Put(type, v / static_cast<double>(maximum), at);
  }
  return table;
}

// One channel of a row of integer pixels through its table, into the row of file pixels
// (stride bytes apart, starting at `at`). The channel and the size are constants and everything
// is held by value, so that the loop is not slowed by rereading what a byte store might alias.
template <auto Channel, std::size_t Size, typename Pixel>
void TableChannelOf(const Pixel* pixels, int width, const unsigned char* table, std::size_t stride,
                    unsigned char* at) {
  for (int x = 0; x < width; ++x, at += stride) {
    std::memcpy(at, table + static_cast<std::size_t>(pixels[x].*Channel) * Size, Size);
  }
}

template <auto Channel, typename Pixel>
void TableChannelSized(const Pixel* pixels, int width, const unsigned char* table, std::size_t size,
                       std::size_t stride, unsigned char* at) {
  switch (size) {
    case 1:
      TableChannelOf<Channel, 1>(pixels, width, table, stride, at);
      break;
    case 2:
      TableChannelOf<Channel, 2>(pixels, width, table, stride, at);
      break;
    case 4:
      TableChannelOf<Channel, 4>(pixels, width, table, stride, at);
      break;
    default:
      for (int x = 0; x < width; ++x, at += stride) {
        std::memcpy(at, table + static_cast<std::size_t>(pixels[x].*Channel) * size, size);
      }
      break;
  }
}

template <typename Pixel>
void TableChannel(const Pixel* pixels, int width, OutputChannel::Kind kind,
                  const unsigned char* table, std::size_t size, std::size_t stride,
                  unsigned char* at) {
  switch (kind) {
    case OutputChannel::kRed:
      TableChannelSized<&Pixel::red>(pixels, width, table, size, stride, at);
      break;
    case OutputChannel::kGreen:
      TableChannelSized<&Pixel::green>(pixels, width, table, size, stride, at);
      break;
    case OutputChannel::kBlue:
      TableChannelSized<&Pixel::blue>(pixels, width, table, size, stride, at);
      break;
    default:
      TableChannelSized<&Pixel::alpha>(pixels, width, table, size, stride, at);
      break;
  }
}

// The usual layout, colour then perhaps alpha (R, G, B[, A]) of Size bytes each, all through
// the table: each pixel is read once for all its channels rather than once a channel.
template <std::size_t Size, bool kAlpha, typename Pixel>
void TableColourRowOf(const Pixel* pixels, int width, const unsigned char* table,
                      unsigned char* at) {
  for (int x = 0; x < width; ++x) {
    const Pixel pixel = pixels[x];
    std::memcpy(at, table + static_cast<std::size_t>(pixel.red) * Size, Size);
    std::memcpy(at + Size, table + static_cast<std::size_t>(pixel.green) * Size, Size);
    std::memcpy(at + 2 * Size, table + static_cast<std::size_t>(pixel.blue) * Size, Size);
    if constexpr (kAlpha) {
      std::memcpy(at + 3 * Size, table + static_cast<std::size_t>(pixel.alpha) * Size, Size);
      at += 4 * Size;
    } else {
      at += 3 * Size;
    }
  }
}

// size is 1 or 2, the integer file types a table of an integer layer is made for.
template <typename Pixel>
void TableColourRow(const Pixel* pixels, int width, const unsigned char* table, std::size_t size,
                    bool alpha, unsigned char* at) {
  if (size == 1) {
    alpha ? TableColourRowOf<1, true>(pixels, width, table, at)
          : TableColourRowOf<1, false>(pixels, width, table, at);
  } else {
    alpha ? TableColourRowOf<2, true>(pixels, width, table, at)
          : TableColourRowOf<2, false>(pixels, width, table, at);
  }
}

// visit(pixels) with the world's row y from column x, for an integer layer, the only kind
// tables are made for; a float layer visits nothing.
template <typename Visit>
void VisitIntegerRow(const simhost::World& world, int x, int y, Visit&& visit) {
  VisitPixelFormat(
      world.pixel_format(),
      [&](auto depth) {
        if constexpr (decltype(depth)::kBounded) {
          visit(&world.At<typename decltype(depth)::Pixel>(x, y));
        }
      },
      [] {});
}

// For each of a frame's rows and columns, the row and column of the input's data window under
// it, or -1 where it lies outside; the columns counted from first_column, the first of those
// under the frame, up to end_column, so a row's conversion covers only them.
struct ExtraSource {
  std::vector<int> rows;
  std::vector<int> columns;
  int first_column = 0;
  int end_column = 0;
};

ExtraSource ExtraSourceFor(const FrameSource& source, const FrameWindows& windows) {
  const OIIO::ImageSpec& in = source.image->header;
  const LayerWindow layer = source.Layer();
  const auto under = [&](int reduced, int layer_size, int layer_origin, int data_origin,
                         int data_size) {
    const int data =
        FullPixelUnder(reduced, source.downsample, layer_size) + layer_origin - data_origin;
    return data >= 0 && data < data_size ? data : -1;
  };
  ExtraSource extra;
  for (int y = 0; y < windows.crop_height; ++y) {
    extra.rows.push_back(
        under(source.offset_y + windows.crop_y + y, layer.height, layer.y, in.y, in.height));
  }
  for (int x = 0; x < windows.crop_width; ++x) {
    extra.columns.push_back(
        under(source.offset_x + windows.crop_x + x, layer.width, layer.x, in.x, in.width));
  }
  // The columns under the frame only grow from left to right.
  for (const int column : extra.columns) {
    if (column >= 0) {
      extra.first_column = extra.end_column == 0 ? column : extra.first_column;
      extra.end_column = column + 1;
    }
  }
  for (int& column : extra.columns) {
    column = column >= 0 ? column - extra.first_column : -1;
  }
  return extra;
}

void SetCompression(OIIO::ImageSpec& header, const std::string& format,
                    const std::string& compression) {
  if (format == "png") {
    // zlib level 3 writes a frame in about 60% of the time of the default level 6, for files
    // about a fifth larger; writing, not rendering, sets the pace of a run.
    int level = 3;
    // One filter, Paeth, for every row: trying all five on each row and keeping the best took
    // longer than the compression itself, for files that come out within a few tenths of a per
    // cent of the same size. The pixels are the same either way. (128 is the writer library's
    // flag for that one filter.)
    header.attribute("png:filter", 128);
    const std::size_t colon = compression.find(':');
    if (colon != std::string::npos) {
      level = std::atoi(compression.c_str() + colon + 1);
    }
    header.attribute("png:compressionLevel", level);
    return;
  }
  if (!compression.empty()) {
    header.attribute("compression", compression);
  } else if (format == "jpeg") {
    header.attribute("compression", "jpeg:95");
  }
}

}  // namespace

bool IsWritableExtension(const std::string& path) {
  return WriterFor(path) != nullptr;
}

OutputPlan PlanOutput(const std::string& path, PF_PixelFormat layer, const FrameFormat& format,
                      const FrameSource& source) {
  OutputPlan plan;
  const auto output = WriterFor(path);
  const std::string name = output ? FormatName(*output) : "";
  const std::vector<OutputChannel> input = InputChannels(source, IsExr(name));
  if (!format.channels.empty()) {
    for (const std::string& channel : format.channels) {
      plan.channels.push_back(Named(channel, input));
    }
  } else {
    plan.channels = input;
  }
  const auto drop = [&](OutputChannel::Kind kind) {
    const auto end = std::remove_if(plan.channels.begin(), plan.channels.end(),
                                    [&](const OutputChannel& c) { return c.kind == kind; });
    const bool dropped = end != plan.channels.end();
    plan.channels.erase(end, plan.channels.end());
    return dropped;
  };
  if (output && !output->supports("alpha") && drop(OutputChannel::kAlpha)) {
    plan.notes.push_back("note: " + name +
                         " files hold no alpha; the frames are written without it");
  }
  if (output && !output->supports("nchannels") && drop(OutputChannel::kExtra)) {
    plan.notes.push_back("note: the input's extra channels are not written: " + name +
                         " files hold only colour and alpha");
  }
  const ImageFile* image = source.image;
  if (image != nullptr && !image->parts.empty() && !IsExr(name)) {
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < image->parts.size(); ++i) {
      parts.push_back(PartName(image->parts[i].header, static_cast<int>(i) + 1));
    }
    plan.notes.push_back("note: the input's other parts (" + OIIO::Strutil::join(parts, ", ") +
                         ") are not written: " + name + " files hold one part");
  }
  if (image != nullptr && !image->parts_not_read.empty()) {
    plan.notes.push_back("note: the input's deep parts (" +
                         OIIO::Strutil::join(image->parts_not_read, ", ") +
                         ") are not written: a frame holds no deep samples");
  }
  plan.type = format.data_type.value_or(DefaultType(name, layer));
  return plan;
}

void EncodeFrame(const simhost::World& world, const std::string& path,
                 OIIO::Filesystem::IOProxy& sink, const FrameFormat& format,
                 const FrameSource& source) {
  const auto output = WriterFor(path);
  if (!output) {
    throw RunError("cannot write \"" + path + "\": " + OneLine(OIIO::geterror()));
  }
  const std::string name = FormatName(*output);
  const OutputPlan plan = PlanOutput(path, world.pixel_format(), format, source);
  const int channels = static_cast<int>(plan.channels.size());
  const FrameWindows windows = WindowsFor(world, source, output->supports("displaywindow"));
  OIIO::ImageSpec header(windows.crop_width, windows.crop_height, channels, plan.type);
  header.channelnames.clear();
  bool own_types = false;
  for (int c = 0; c < channels; ++c) {
    const OutputChannel& channel = plan.channels[static_cast<std::size_t>(c)];
    header.channelnames.push_back(channel.name);
    if (channel.kind == OutputChannel::kAlpha) {
      header.alpha_channel = c;
    }
  }
  const ImageFile* image = source.image;
  // Extra channels keep their own type where the format lets channels differ (EXR).
  if (image != nullptr && output->supports("channelformats")) {
    for (int c = 0; c < channels; ++c) {
      const OutputChannel& channel = plan.channels[static_cast<std::size_t>(c)];
      header.channelformats.push_back(channel.kind == OutputChannel::kExtra
                                          ? image->ChannelType(channel.input_channel)
                                          : plan.type);
      own_types = own_types || header.channelformats.back() != plan.type;
    }
    if (!own_types) {
      header.channelformats.clear();
    }
  }
  const bool converted = format.to_file_space != nullptr;
  if (image != nullptr) {
    for (const OIIO::ParamValue& attribute : image->header.extra_attribs) {
      if (KeptAttribute(attribute.name().string(), converted, format.same_format)) {
        header.extra_attribs.push_back(attribute);
      }
    }
  }
  // The writers that keep IPTC add the artist to its creators, which the input's kept IPTC
  // already names: each frame would name them once more.
  if (header.get_string_attribute("IPTC:Creator") == header.get_string_attribute("Artist")) {
    header.erase_attribute("IPTC:Creator");
  }
  header.x = windows.x;
  header.y = windows.y;
  header.full_x = windows.full_x;
  header.full_y = windows.full_y;
  header.full_width = windows.full_width;
  header.full_height = windows.full_height;
  if (format.tile_width > 0 && format.tile_height > 0) {
    header.tile_width = format.tile_width;
    header.tile_height = format.tile_height;
    header.tile_depth = 1;
  }
  if (format.bits_per_sample != 0) {
    header.attribute("oiio:BitsPerSample", format.bits_per_sample);
  }
  // Without this, TIFF and EXR writers stamp the time of writing, and the same frame written
  // twice would differ.
  if (header.get_string_attribute("DateTime").empty()) {
    header.attribute("DateTime", "");
  }
  header.attribute("PixelAspectRatio", static_cast<float>(format.pixel_aspect_ratio));
  StateFrameRate(header, name, format.rate);
  if (!format.software.empty()) {
    header.attribute("Software", format.software);
  }
  if (!format.colour_space.empty()) {
    header.attribute("oiio:ColorSpace", format.colour_space);
  }
  SetCompression(header, name, format.compression);
  // The input's other parts go into an EXR after the rendered one; the file is opened knowing
  // them all, as an EXR's parts are laid out before the first is written.
  std::vector<PassedPart> parts;
  if (image != nullptr && IsExr(name)) {
    parts = PassedParts(*image, source.downsample, header);
  }

  MemoryFile memory;
  // The EXR writer writes a file of several parts by its name, past any proxy.
  const bool through_proxy = ThroughProxy(*output) && parts.empty();
  const auto fail = [&] {
    return RunError("cannot write \"" + path + "\": " + OneLine(output->geterror()));
  };
  if (through_proxy) {
    output->set_ioproxy(&sink);
  } else if (!memory.ok()) {
    throw RunError("cannot write \"" + path + "\": no memory for the file");
  }
  const std::string file_name = through_proxy ? path : memory.Name();
  bool opened = false;
  if (parts.empty()) {
    opened = output->open(file_name, header);
  } else {
    std::vector<OIIO::ImageSpec> headers = {header};
    for (const PassedPart& part : parts) {
      headers.push_back(part.header);
    }
    opened = output->open(file_name, static_cast<int>(headers.size()), headers.data());
  }
  if (!opened) {
    throw fail();
  }
  const int width = windows.crop_width;
  // Each channel's type and place in a file pixel. Colour and alpha of an integer layer written
  // as they are come from one table of every channel value (they share the plan's type), when
  // the frame has more pixels than the table has values; those of a float layer straight from
  // its rows; the rest (grey, colours converted, small frames) go by the pixel.
  struct ChannelWay {
    TypeDesc type;
    std::size_t size = 0;
    std::size_t offset = 0;
    bool from_table = false;
    bool from_float = false;
  };
  std::vector<ChannelWay> ways(static_cast<std::size_t>(channels));
  const int maximum = LayerMaximum(world.pixel_format());
  const bool tables =
      maximum != 0 && !converted &&
      static_cast<std::int64_t>(width) * windows.crop_height >= TableValues(maximum);
  std::vector<unsigned char> table;
  bool by_pixel = false;
  bool extras = false;
  std::size_t stride = 0;
  for (int c = 0; c < channels; ++c) {
    ChannelWay& way = ways[static_cast<std::size_t>(c)];
    const OutputChannel::Kind kind = plan.channels[static_cast<std::size_t>(c)].kind;
    way.type = header.channelformats.empty() ? plan.type
                                             : header.channelformats[static_cast<std::size_t>(c)];
    way.size = way.type.size();
    way.offset = stride;
    stride += way.size;
    if (kind == OutputChannel::kExtra) {
      extras = true;
      continue;
    }
    way.from_table = tables && kind != OutputChannel::kGrey;
    way.from_float = maximum == 0 && !converted && kind != OutputChannel::kGrey;
    by_pixel = by_pixel || !(way.from_table || way.from_float);
    if (way.from_table && table.empty()) {
      table = ChannelTable(maximum, way.type);
    }
  }
  // R, G, B and perhaps A, in that order, one or two bytes each and all through the table: the
  // row is written in one pass over the pixels.
  const bool colour_run = [&] {
    if (channels != 3 && channels != 4) {
      return false;
    }
    const std::size_t size = ways[0].size;
    for (int c = 0; c < channels; ++c) {
      const ChannelWay& way = ways[static_cast<std::size_t>(c)];
      if (plan.channels[static_cast<std::size_t>(c)].kind != OutputChannel::kRed + c ||
          !way.from_table || way.size != size) {
        return false;
      }
    }
    return size == 1 || size == 2;
  }();
  // The input's pixel under each of the frame's pixels, for the channels that pass through: at
  // a reduced resolution the host's own choice of pixel (downsampled_pixels.h), and none outside
  // the input's data window, where they are 0 as the layer is transparent there.
  const ExtraSource extra_source = extras ? ExtraSourceFor(source, windows) : ExtraSource{};
  std::vector<double> rgba(by_pixel ? static_cast<std::size_t>(width) * 4 : 0);
  std::vector<double> input_row;
  RowWriter rows(*output, header, own_types ? TypeDesc::UNKNOWN : plan.type);
  for (int y = 0; y < windows.crop_height; ++y) {
    const int world_y = windows.crop_y + y;
    unsigned char* const row = rows.Row(y);
    if (by_pixel) {
      LayerRow(world, windows.crop_x, world_y, width, rgba.data());
      if (converted) {
        ConvertStraightColour(*format.to_file_space, rgba.data(), width);
      }
    }
    const int input_y = extras ? extra_source.rows[static_cast<std::size_t>(y)] : -1;
    if (input_y >= 0) {
      const int in_channels = image->header.nchannels;
      const int columns = extra_source.end_column - extra_source.first_column;
      input_row.resize(static_cast<std::size_t>(columns) * in_channels);
      OIIO::convert_pixel_values(
          image->header.format,
          image->Row(input_y) +
              static_cast<std::size_t>(extra_source.first_column) * image->header.pixel_bytes(),
          TypeDesc::DOUBLE, input_row.data(), columns * in_channels);
    }
    if (colour_run) {
      const bool alpha = channels == 4;
      VisitIntegerRow(world, windows.crop_x, world_y, [&](const auto* pixels) {
        TableColourRow(pixels, width, table.data(), ways[0].size, alpha, row);
      });
    }
    for (int c = 0; c < channels && !colour_run; ++c) {
      const OutputChannel& channel = plan.channels[static_cast<std::size_t>(c)];
      const ChannelWay& way = ways[static_cast<std::size_t>(c)];
      unsigned char* at = row + way.offset;
      if (way.from_float) {
        FloatChannel(&world.At<PF_PixelFloat>(windows.crop_x, world_y), width, channel.kind,
                     way.type, stride, at);
        continue;
      }
      if (way.from_table) {
        VisitIntegerRow(world, windows.crop_x, world_y, [&](const auto* pixels) {
          TableChannel(pixels, width, channel.kind, table.data(), way.size, stride, at);
        });
        continue;
      }
      if (channel.kind == OutputChannel::kExtra) {
        const std::size_t in_channels = static_cast<std::size_t>(image->header.nchannels);
        for (int x = 0; x < width; ++x, at += stride) {
          const int input_x = extra_source.columns[static_cast<std::size_t>(x)];
          Put(way.type,
              input_y < 0 || input_x < 0
                  ? 0.0
                  : input_row[static_cast<std::size_t>(input_x) * in_channels +
                              static_cast<std::size_t>(channel.input_channel)],
              at);
        }
        continue;
      }
      for (int x = 0; x < width; ++x, at += stride) {
        const double* pixel = &rgba[static_cast<std::size_t>(x) * 4];
        // Grey in stays grey; colour the effect added is kept as its luminance.
        const double value = channel.kind != OutputChannel::kGrey
                                 ? pixel[channel.kind - OutputChannel::kRed]
                             : pixel[0] == pixel[1] && pixel[1] == pixel[2]
                                 ? pixel[0]
                                 : 0.2126 * pixel[0] + 0.7152 * pixel[1] + 0.0722 * pixel[2];
        Put(way.type, value, at);
      }
    }
    if (!rows.Done(y)) {
      throw fail();
    }
  }
  if (!WritePassedParts(*output, file_name, parts, source.downsample)) {
    throw fail();
  }
  if (!output->close()) {
    throw fail();
  }
  if (!through_proxy) {
    const std::vector<unsigned char> bytes = memory.Bytes();
    sink.write(bytes.data(), bytes.size());
  }
}

std::vector<unsigned char> EncodeFrame(const simhost::World& world, const std::string& path,
                                       const FrameFormat& format, const FrameSource& source) {
  std::vector<unsigned char> bytes;
  // Room for the raw pixels, which a compressed frame seldom outgrows: growing by doubling
  // would copy a large frame's bytes and hold both copies. Room not written to takes no memory.
  const OutputPlan plan = PlanOutput(path, world.pixel_format(), format, source);
  bytes.reserve(static_cast<std::size_t>(world.width()) * static_cast<std::size_t>(world.height()) *
                    plan.channels.size() * plan.type.size() +
                65536);
  OIIO::Filesystem::IOVecOutput proxy(bytes);
  EncodeFrame(world, path, proxy, format, source);
  return bytes;
}

}  // namespace plinket
