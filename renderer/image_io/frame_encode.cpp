#include "renderer/image_io/frame_encode.h"

#include <OpenImageIO/filesystem.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <vector>

#include "renderer/base/run_failure.h"
#include "renderer/image_io/file_frame_rate.h"
#include "renderer/image_io/frame_windows.h"
#include "renderer/image_io/kept_attributes.h"
#include "renderer/image_io/library_messages.h"
#include "renderer/image_io/memory_file.h"
#include "renderer/image_io/output_plan.h"
#include "renderer/image_io/passed_parts.h"
#include "renderer/image_io/row_encoder.h"
#include "renderer/image_io/row_writer.h"
#include "simhost/threads/worker_pool.h"

namespace plinket {

namespace {

using OIIO::TypeDesc;

// Whether the writer goes through an in-memory proxy. TIFF's does not hold its Exif directory
// (which carries the colour space) through one, and some writers take no proxy at all: those
// write a file in memory instead.
bool ThroughProxy(const OIIO::ImageOutput& output) {
  return output.supports("ioproxy") && output.format_name() != std::string("tiff");
}

// The frame's size and channels: their names, which is alpha, and their types, each the plan's
// but for extra channels, which keep their own where the format lets channels differ (EXR).
OIIO::ImageSpec ChannelHeader(const OIIO::ImageOutput& output, const OutputPlan& plan,
                              const FrameWindows& windows, const ImageFile* image) {
  const int channels = static_cast<int>(plan.channels.size());
  OIIO::ImageSpec header(windows.crop_width, windows.crop_height, channels, plan.type);
  header.channelnames.clear();
  for (int c = 0; c < channels; ++c) {
    const OutputChannel& channel = plan.channels[static_cast<std::size_t>(c)];
    header.channelnames.push_back(channel.name);
    if (channel.kind == OutputChannel::kAlpha) {
      header.alpha_channel = c;
    }
  }
  if (output.supports("channelformats")) {
    bool own_types = false;
    for (const OutputChannel& channel : plan.channels) {
      header.channelformats.push_back(IsPass(channel.kind) ? TypeDesc::FLOAT
                                      : channel.kind == OutputChannel::kExtra && image != nullptr
                                          ? image->ChannelType(channel.input_channel)
                                          : plan.type);
      own_types = own_types || header.channelformats.back() != plan.type;
    }
    if (!own_types) {
      header.channelformats.clear();
    }
  }
  return header;
}

// The input's metadata that a frame keeps (kept_attributes.h).
void KeepInputAttributes(OIIO::ImageSpec& header, const ImageFile* image,
                         const FrameFormat& format) {
  if (image != nullptr) {
    const bool converted = format.to_file_space != nullptr;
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
}

// The compression the writer is given: the one asked for, else ours for the format.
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
  } else if (format == "openexr") {
    // Of the lossless ones, zip wrote 1080p frames of half and of float as fast as any (rle and
    // none no faster, in files 2 to 14 times larger; piz smaller in half, slower in float).
    header.attribute("compression", "zip");
  }
}

// What the file says besides its pixels: its windows, tiles and bits, the pixel aspect ratio,
// the frame rate, the Software, the colour space and the compression.
void StateFrame(OIIO::ImageSpec& header, const std::string& name, const FrameWindows& windows,
                const FrameFormat& format) {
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
}

OIIO::ImageSpec FrameHeader(const OIIO::ImageOutput& output, const OutputPlan& plan,
                            const FrameWindows& windows, const FrameFormat& format,
                            const FrameSource& source) {
  OIIO::ImageSpec header = ChannelHeader(output, plan, windows, source.image);
  KeepInputAttributes(header, source.image, format);
  StateFrame(header, output.format_name(), windows, format);
  return header;
}

// Every row of the frame through the writer. Where it takes strips of many rows, a strip's rows
// are encoded side by side on the host's threads, in runs of rows each with an encoder of its
// own (an encoder keeps a row's scratch), and handed on in order.
template <typename Fail>
void EncodeRows(const RowEncoder& encoder, RowWriter& rows, int height, const Fail& fail) {
  constexpr int kMostRuns = 16;
  const int strip = rows.rows_per_write();
  const int runs = std::clamp(strip / 8, 1, kMostRuns);
  std::vector<RowEncoder> encoders(static_cast<std::size_t>(runs), encoder);
  for (int first = 0; first < height; first += strip) {
    const int end = std::min(first + strip, height);
    const int per_run = (end - first + runs - 1) / runs;
    std::mutex failed_mutex;
    std::exception_ptr failed;
    simhost::ForEachPiece(static_cast<std::size_t>(runs), [&](std::size_t run) {
      try {
        const int begin = first + static_cast<int>(run) * per_run;
        for (int y = begin; y < std::min(begin + per_run, end); ++y) {
          encoders[run].Encode(y, rows.Row(y));
        }
      } catch (...) {
        std::lock_guard lock(failed_mutex);
        failed = failed ? failed : std::current_exception();
      }
    });
    if (failed) {
      std::rethrow_exception(failed);
    }
    for (int y = first; y < end; ++y) {
      if (!rows.Done(y)) {
        throw fail();
      }
    }
  }
}

// Opens the file with the rendered part first and then the input's other parts.
bool OpenFile(OIIO::ImageOutput& output, const std::string& file_name,
              const OIIO::ImageSpec& header, const std::vector<PassedPart>& parts) {
  if (parts.empty()) {
    return output.open(file_name, header);
  }
  std::vector<OIIO::ImageSpec> headers = {header};
  for (const PassedPart& part : parts) {
    headers.push_back(part.header);
  }
  return output.open(file_name, static_cast<int>(headers.size()), headers.data());
}

}  // namespace

void WriteOnThreads(int threads) {
  // Each EXR file being written keeps two blocks of rows in hand for each of the library's
  // threads: past 8 threads they took more memory (half a 4K frame at 15) and no less time.
  OIIO::attribute("exr_threads", std::clamp(threads, 1, 8));
}

void EncodeFrame(const simhost::World& world, const std::string& path,
                 OIIO::Filesystem::IOProxy& sink, const FrameFormat& format,
                 const FrameSource& source) {
  const auto output = FrameWriterFor(path);
  if (!output) {
    throw RunError("cannot write \"" + path + "\": " + OneLine(OIIO::geterror()));
  }
  const OutputPlan plan = PlanOutput(path, world.pixel_format(), format, source);
  const FrameWindows windows = WindowsFor(world, source, output->supports("displaywindow"));
  const OIIO::ImageSpec header = FrameHeader(*output, plan, windows, format, source);
  // The input's other parts go into an EXR after the rendered one; the file is opened knowing
  // them all, as an EXR's parts are laid out before the first is written.
  std::vector<PassedPart> parts;
  if (source.image != nullptr && IsExr(output->format_name())) {
    parts = PassedParts(*source.image, source.downsample, header);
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
  if (!OpenFile(*output, file_name, header, parts)) {
    throw fail();
  }
  // Channels of their own types are written as the file's types, the rest as the plan's.
  RowWriter rows(*output, header, header.channelformats.empty() ? plan.type : TypeDesc::UNKNOWN);
  EncodeRows(RowEncoder(world, plan, header, windows, format, source), rows, windows.crop_height,
             fail);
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
