#include "renderer/image_io/output_plan.h"

#include <OpenImageIO/strutil.h>

#include <algorithm>

#include "hostapi/visit_pixel_format.h"
#include "renderer/base/run_failure.h"
#include "renderer/image_io/image_read.h"

namespace plinket {

namespace {

using OIIO::TypeDesc;

std::string FormatName(const OIIO::ImageOutput& output) {
  return output.format_name();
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

// The image library's DPX writer takes one, three or four channels and stops the process on any
// other count (grey and alpha, or colour with extras), so a DPX frame's channels are made one of
// those: extras are left out, and grey with alpha is written as colour with alpha, which keeps
// every value. Any other count left (from --output-channels) is refused before a frame is made.
template <typename Drop>
void FitDpxChannels(OutputPlan& plan, Drop& drop) {
  const auto fits = [&] {
    const std::size_t count = plan.channels.size();
    return count == 1 || count == 3 || count == 4;
  };
  if (!fits() && drop(OutputChannel::kExtra)) {
    plan.notes.push_back(
        "note: the input's extra channels are not written: dpx files hold only colour and alpha");
  }
  const auto grey =
      std::find_if(plan.channels.begin(), plan.channels.end(),
                   [](const OutputChannel& c) { return c.kind == OutputChannel::kGrey; });
  if (!fits() && plan.channels.size() == 2 && grey != plan.channels.end()) {
    const std::size_t at = static_cast<std::size_t>(grey - plan.channels.begin());
    plan.channels.erase(grey);
    plan.channels.insert(plan.channels.begin() + static_cast<std::ptrdiff_t>(at),
                         {{OutputChannel::kRed, -1, "R"},
                          {OutputChannel::kGreen, -1, "G"},
                          {OutputChannel::kBlue, -1, "B"}});
    plan.notes.push_back(
        "note: dpx files hold no grey with alpha; the frames are written as colour with alpha");
  }
  if (!fits()) {
    throw UsageError("dpx files hold 1, 3 or 4 channels, not the " +
                     std::to_string(plan.channels.size()) + " asked for");
  }
}

}  // namespace

std::unique_ptr<OIIO::ImageOutput> FrameWriterFor(const std::string& path) {
  auto output = OIIO::ImageOutput::create(path);
  if (!output || FormatName(*output) == "heif") {
    return nullptr;
  }
  return output;
}

bool IsExr(const std::string& format) {
  return format == "openexr";
}

bool IsPass(OutputChannel::Kind kind) {
  return kind == OutputChannel::kHeight || kind == OutputChannel::kNormalX ||
         kind == OutputChannel::kNormalY || kind == OutputChannel::kNormalZ;
}

bool IsWritableExtension(const std::string& path) {
  return FrameWriterFor(path) != nullptr;
}

OutputPlan PlanOutput(const std::string& path, PF_PixelFormat layer, const FrameFormat& format,
                      const FrameSource& source) {
  OutputPlan plan;
  const auto output = FrameWriterFor(path);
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
  if (name == "dpx") {
    FitDpxChannels(plan, drop);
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
  if (format.height_pass || format.normal_pass) {
    // A compositor finds a pass by its name; a format that keeps channels by position alone
    // would hand them on as unnamed extras.
    if (!IsExr(name)) {
      throw UsageError("--passes: " + (name.empty() ? std::string("these") : name) +
                       " files keep no channel names; write the frames as .exr");
    }
    if (format.height_pass) {
      plan.channels.push_back({OutputChannel::kHeight, -1, "rain.height"});
    }
    if (format.normal_pass) {
      plan.channels.push_back({OutputChannel::kNormalX, -1, "rain.N.X"});
      plan.channels.push_back({OutputChannel::kNormalY, -1, "rain.N.Y"});
      plan.channels.push_back({OutputChannel::kNormalZ, -1, "rain.N.Z"});
    }
  }
  return plan;
}

}  // namespace plinket
