#include "renderer/image_io/image_read.h"

#include <exception>
#include <filesystem>
#include <new>
#include <system_error>

#include "renderer/base/run_failure.h"
#include "renderer/image_io/image_header.h"
#include "renderer/image_io/image_open.h"
#include "renderer/image_io/library_messages.h"

namespace plinket {

namespace {

namespace fs = std::filesystem;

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

std::string ChannelList(const OIIO::ImageSpec& header) {
  std::string list;
  for (const std::string& name : header.channelnames) {
    list += (list.empty() ? "" : ", ") + name;
  }
  return list;
}

ChannelLayout Picked(const OIIO::ImageSpec& header, const ChannelPick& pick) {
  std::vector<int> indices;
  for (const std::string& name : pick) {
    const int index = header.channelindex(name);
    if (index < 0 || index >= header.nchannels) {
      throw RunError("--channels: the input has no channel \"" + name +
                     "\" (its channels: " + ChannelList(header) + ")");
    }
    indices.push_back(index);
  }
  ChannelLayout layout;
  layout.grey = indices.size() <= 2;
  for (int c = 0; c < 3; ++c) {
    layout.colour[c] = layout.grey ? indices[0] : indices[static_cast<std::size_t>(c)];
  }
  if (indices.size() == 2 || indices.size() == 4) {
    layout.alpha = indices.back();
  }
  return layout;
}

ChannelLayout Named(const OIIO::ImageSpec& header) {
  const int count = header.nchannels;
  const auto named = [&](std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const int index = header.channelindex(name);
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
    layout.grey = !rgb;
    layout.colour[0] = rgb ? red : grey;
    layout.colour[1] = rgb ? green : grey;
    layout.colour[2] = rgb ? blue : grey;
    layout.alpha = named({"A", "a", "alpha"});
    if (layout.alpha < 0 && header.alpha_channel >= 0 && header.alpha_channel < count) {
      layout.alpha = header.alpha_channel;
    }
    return layout;
  }
  // Names that say nothing (TGA's reader calls grey and alpha "R, G"): by position.
  layout.by_position = true;
  layout.grey = count < 3;
  if (count >= 3) {
    layout.colour[1] = 1;
    layout.colour[2] = 2;
  }
  layout.alpha = count == 2 ? 1 : count >= 4 ? 3 : -1;
  return layout;
}

// Windows this far from the origin are a damaged header's: where a layer, a region and a frame's
// windows are placed from them, sums would pass what an int holds.
constexpr std::int64_t kFarthestWindow = std::int64_t{1} << 24;

void CheckSize(const std::string& path, const OIIO::ImageSpec& header, std::int64_t max_pixels) {
  CheckLayerSize(path, header.width, header.height, max_pixels, "is");
  for (const std::int64_t place :
       {std::int64_t{header.x}, std::int64_t{header.y}, std::int64_t{header.full_x},
        std::int64_t{header.full_y}, std::int64_t{header.full_width},
        std::int64_t{header.full_height}}) {
    if (place > kFarthestWindow || place < -kFarthestWindow) {
      throw RunError("input \"" + path + "\" has its windows at " + std::to_string(header.x) + "," +
                     std::to_string(header.y) + " and " + std::to_string(header.full_x) + "," +
                     std::to_string(header.full_y) + " (" + std::to_string(header.full_width) +
                     "x" + std::to_string(header.full_height) + "), beyond " +
                     std::to_string(kFarthestWindow) + " pixels: a damaged header");
    }
  }
}

}  // namespace

void CheckLayerSize(const std::string& path, int width, int height, std::int64_t max_pixels,
                    const std::string& what) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height) + " pixels";
  if (width > kMaxLayerSide || height > kMaxLayerSide) {
    throw RunError("input \"" + path + "\" " + what + " " + size + "; a layer is at most " +
                   std::to_string(kMaxLayerSide) +
                   " pixels a side, the host's limit (16.16 sample positions reach 32767)");
  }
  if (static_cast<std::int64_t>(width) * height > max_pixels) {
    throw RunError("input \"" + path + "\" " + what + " " + size + ", more than the limit of " +
                   std::to_string(max_pixels) + " pixels; --max-pixels N raises it");
  }
}

std::string PartName(const OIIO::ImageSpec& header, int part) {
  const std::string name = header.get_string_attribute("oiio:subimagename");
  return name.empty() ? "part " + std::to_string(part + 1) : "\"" + name + "\"";
}

ChannelLayout FindChannels(const OIIO::ImageSpec& header, const ChannelPick& pick) {
  ChannelLayout layout = pick.empty() ? Named(header) : Picked(header, pick);
  for (int c = 0; c < header.nchannels; ++c) {
    const bool colour = c == layout.colour[0] || c == layout.colour[1] || c == layout.colour[2];
    if (!colour && c != layout.alpha) {
      layout.extras.push_back(c);
    }
  }
  return layout;
}

ImageFile ReadImageFile(const std::string& path, const ChannelPick& pick, std::int64_t max_pixels) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    throw RunError("input \"" + path + "\" " +
                   (fs::exists(path, error) ? "is not a file" : "does not exist"));
  }
  const auto cannot_read = [&](const std::string& why, LibraryMessages& messages) {
    return RunError("cannot read input \"" + path +
                    "\": " + WithLibraryWords(OneLine(why), messages.Finish()));
  };
  LibraryMessages messages;
  try {
    std::string why;
    auto input = OpenImageInput(path, why);
    if (!input) {
      throw cannot_read(why, messages);
    }
    ImageFile image;
    // The layout comes from the file's full description, the same one the read goes by: the
    // dimensions-only copy and some readers' alpha index cannot be trusted alone (GIF reports
    // alpha as channel 4 of 4).
    image.header = HeaderOf(*input);
    const OIIO::ImageSpec& header = image.header;
    if (header.width <= 0 || header.height <= 0 || header.nchannels <= 0 || header.depth > 1) {
      throw RunError("input \"" + path + "\" is not a 2D image");
    }
    CheckSize(path, header, max_pixels);
    // One type for every channel (EXR may mix half and float), the widest the file has; each
    // channel's own is kept for the frames.
    if (!header.channelformats.empty()) {
      image.channel_types = header.channelformats;
      image.header.format = OIIO::TypeDesc::FLOAT;
      image.header.channelformats.clear();
    }
    image.format = input->format_name();
    image.channels = FindChannels(header, pick);
    image.native_depth = NativeDepth(header.format);
    image.colour_space = header.get_string_attribute("oiio:ColorSpace");
    image.pixels.resize(header.image_bytes());
    if (!input->read_image(0, 0, 0, header.nchannels, header.format, image.pixels.data())) {
      throw cannot_read(input->geterror(), messages);
    }
    // A multi-part EXR's other parts (a depth part, mattes), read as the file holds them.
    if (image.format == "openexr") {
      OIIO::ImageSpec part_header;
      for (int part = 1; input->seek_subimage(part, 0, part_header); ++part) {
        if (part_header.deep || part_header.width <= 0 || part_header.height <= 0 ||
            part_header.depth > 1) {
          image.parts_not_read.push_back(PartName(part_header, part));
          continue;
        }
        CheckSize(path, part_header, max_pixels);
        ImagePart& read = image.parts.emplace_back();
        read.header = part_header;
        read.pixels.resize(part_header.image_bytes(/*native=*/true));
        if (!input->read_image(part, 0, 0, part_header.nchannels, OIIO::TypeDesc::UNKNOWN,
                               read.pixels.data())) {
          throw cannot_read(input->geterror(), messages);
        }
      }
    }
    messages.Finish();
    return image;
  } catch (const RunError&) {
    throw;
  } catch (const std::bad_alloc&) {
    // Readers make room for what a header claims, which a damaged one can put past any memory.
    throw cannot_read("not enough memory to read it", messages);
  } catch (const std::exception& thrown) {
    // Some readers throw for a damaged file instead of reporting it (the GIF reader a vector's
    // length error for a frame of a size no vector holds).
    throw cannot_read(std::string("the image library failed on it (") + thrown.what() + ")",
                      messages);
  }
}

}  // namespace plinket
