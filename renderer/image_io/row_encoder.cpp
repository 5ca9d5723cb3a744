/*
 * Turns the layer, the render's surface and the input's extra channels into the bytes of one file
 * row at a time. The constructor settles once how each channel is made and prepares the table and
 * the map of input pixels; Encode then fills the row buffers that several channels share and lets
 * EncodeChannel write each channel into its place in the interleaved row. The world, plan,
 * windows, format and source are held by reference and must outlive the encoder. Encode reuses its
 * buffers, so one encoder cannot serve two threads at once.
 */
#include "renderer/image_io/row_encoder.h"

#include <cstdint>
#include <stdexcept>

#include "renderer/image_io/channel_bytes.h"
#include "renderer/image_io/downsampled_pixels.h"
#include "renderer/image_io/straight_colour.h"

namespace plinket {

RowEncoder::RowEncoder(const simhost::World& world, const OutputPlan& plan,
                       const OIIO::ImageSpec& header, const FrameWindows& windows,
                       const FrameFormat& format, const FrameSource& source)
    : world_(world),
      plan_(plan),
      windows_(windows),
      format_(format),
      source_(source),
      converted_(format.to_file_space != nullptr) {
  // The order matters: ChooseWays fills ways_ and sets extras_ and by_pixel_, which the steps
  // after it read.
  ChooseWays(header);
  colour_run_ = IsColourRun();
  if (extras_) {
    extra_source_ = ExtraSourceFor();
  }
  rgba_.resize(by_pixel_ ? static_cast<std::size_t>(windows.crop_width) * 4 : 0);
}

void RowEncoder::ChooseWays(const OIIO::ImageSpec& header) {
  const int maximum = LayerMaximum(world_.pixel_format());
  // A maximum of 0 marks a float layer, which has no finite set of values to tabulate. The product
  // is taken in 64 bits so a large frame cannot overflow an int.
  const bool tables =
      maximum != 0 && !converted_ &&
      static_cast<std::int64_t>(windows_.crop_width) * windows_.crop_height >= TableValues(maximum);
  ways_.resize(plan_.channels.size());
  for (std::size_t c = 0; c < ways_.size(); ++c) {
    ChannelWay& way = ways_[c];
    const OutputChannel::Kind kind = plan_.channels[c].kind;
    way.type = header.channelformats.empty() ? plan_.type : header.channelformats[c];
    way.size = way.type.size();
    // Offsets are running sums, and the final sum is the size of a file pixel: four 2-byte
    // channels lie at 0, 2, 4 and 6 with a stride of 8.
    way.offset = stride_;
    stride_ += way.size;
    if (kind == OutputChannel::kExtra) {
      extras_ = true;
      continue;
    }
    if (IsPass(kind)) {
      if (source_.surface == nullptr) {
        throw std::logic_error("a frame with passes but no surface");
      }
      way.from_surface = true;
      continue;
    }
    way.from_table = tables && kind != OutputChannel::kGrey;
    way.from_float = maximum == 0 && !converted_ && kind != OutputChannel::kGrey;
    // One channel with no shortcut is enough to have rgba_ filled for each row; extras and passes
    // have left the loop before this and do not ask for it.
    by_pixel_ = by_pixel_ || !(way.from_table || way.from_float);
    // The table is made once, in the type of the first channel that uses it, so all the channels
    // that read it must have that type.
    if (way.from_table && table_.empty()) {
      table_ = ChannelTable(maximum, way.type);
    }
  }
}

bool RowEncoder::IsColourRun() const {
  if (ways_.size() != 3 && ways_.size() != 4) {
    return false;
  }
  const std::size_t size = ways_[0].size;
  for (std::size_t c = 0; c < ways_.size(); ++c) {
    const ChannelWay& way = ways_[c];
    // Relies on kRed, kGreen, kBlue and kAlpha being consecutive in the enum: R, G, B passes,
    // while B, G, R fails at its first channel.
    if (plan_.channels[c].kind != OutputChannel::kRed + static_cast<int>(c) || !way.from_table ||
        way.size != size) {
      return false;
    }
  }
  return size == 1 || size == 2;
}

RowEncoder::ExtraSource RowEncoder::ExtraSourceFor() const {
  const OIIO::ImageSpec& in = source_.image->header;
  const LayerWindow layer = source_.Layer();
  const auto under = [&](int reduced, int layer_size, int layer_origin, int data_origin,
                         int data_size) {
    // From a reduced pixel to the full layer pixel under it, then to the data window: with the
    // layer at 0 and the data at 20, layer pixel 50 gives 30, and layer pixel 5 gives -15 and so
    // -1.
    const int data =
        FullPixelUnder(reduced, source_.downsample, layer_size) + layer_origin - data_origin;
    return data >= 0 && data < data_size ? data : -1;
  };
  ExtraSource extra;
  for (int y = 0; y < windows_.crop_height; ++y) {
    extra.rows.push_back(
        under(source_.offset_y + windows_.crop_y + y, layer.height, layer.y, in.y, in.height));
  }
  for (int x = 0; x < windows_.crop_width; ++x) {
    extra.columns.push_back(
        under(source_.offset_x + windows_.crop_x + x, layer.width, layer.x, in.x, in.width));
  }
  // The columns under the frame only grow from left to right.
  for (const int column : extra.columns) {
    if (column >= 0) {
      // An end_column of 0 means no column has been found yet, since a found one makes it at least
      // 1. Columns -1, 4, 6, 8 give first_column 4 and end_column 9, and are then rebased to -1,
      // 0, 2, 4. If none is found, both stay 0 and no input values are converted.
      extra.first_column = extra.end_column == 0 ? column : extra.first_column;
      extra.end_column = column + 1;
    }
  }
  for (int& column : extra.columns) {
    column = column >= 0 ? column - extra.first_column : -1;
  }
  return extra;
}

// Needs a row inside the data window, so Encode calls it only for an input_y of 0 or more. The
// input's channels are all converted, not just the extras, so PassedChannel can pick one by its
// index in the input.
void RowEncoder::ReadInputRow(int input_y) {
  const ImageFile& image = *source_.image;
  const int in_channels = image.header.nchannels;
  const int columns = extra_source_.end_column - extra_source_.first_column;
  input_row_.resize(static_cast<std::size_t>(columns) * in_channels);
  OIIO::convert_pixel_values(
      image.header.format,
      image.Row(input_y) +
          static_cast<std::size_t>(extra_source_.first_column) * image.header.pixel_bytes(),
      OIIO::TypeDesc::DOUBLE, input_row_.data(), columns * in_channels);
}

void RowEncoder::Encode(int y, unsigned char* row) {
  const int world_y = windows_.crop_y + y;
  const int width = windows_.crop_width;
  if (by_pixel_) {
    // Read and converted once per row, before the channels, which then share rgba_.
    LayerRow(world_, windows_.crop_x, world_y, width, rgba_.data());
    if (converted_) {
      ConvertStraightColour(*format_.to_file_space, rgba_.data(), width);
    }
  }
  const int input_y = extras_ ? extra_source_.rows[static_cast<std::size_t>(y)] : -1;
  if (input_y >= 0) {
    ReadInputRow(input_y);
  }
  // A colour run has only R, G, B and perhaps A, so returning here skips no extra channel or pass.
  if (colour_run_) {
    TableColourRow(world_, windows_.crop_x, world_y, width, table_.data(), ways_[0].size,
                   ways_.size() == 4, row);
    return;
  }
  for (std::size_t c = 0; c < ways_.size(); ++c) {
    EncodeChannel(c, world_y, input_y >= 0, row + ways_[c].offset);
  }
}

// at points to this channel's bytes in the first pixel, and each way steps by stride_ to reach the
// same channel in the next, leaving the other channels' bytes alone.
void RowEncoder::EncodeChannel(std::size_t c, int world_y, bool input_row,
                               unsigned char* at) const {
  const OutputChannel& channel = plan_.channels[c];
  const ChannelWay& way = ways_[c];
  const int width = windows_.crop_width;
  if (way.from_surface) {
    // The surface has the frame's own size and place, so its pixels lie under the frame's.
    const PF_PixelFloat* surface = &source_.surface->At<PF_PixelFloat>(windows_.crop_x, world_y);
    for (int x = 0; x < width; ++x, at += stride_) {
      const PF_PixelFloat& pixel = surface[x];
      // The surface keeps the height in alpha and the normal's x, y and z in red, green and blue.
      const float value = channel.kind == OutputChannel::kHeight    ? pixel.alpha
                          : channel.kind == OutputChannel::kNormalX ? pixel.red
                          : channel.kind == OutputChannel::kNormalY ? pixel.green
                                                                    : pixel.blue;
      OIIO::convert_pixel_values(OIIO::TypeDesc::FLOAT, &value, way.type, at, 1);
    }
  } else if (way.from_float) {
    FloatChannel(&world_.At<PF_PixelFloat>(windows_.crop_x, world_y), width, channel.kind, way.type,
                 stride_, at);
  } else if (way.from_table) {
    TableChannel(world_, windows_.crop_x, world_y, width, channel.kind, table_.data(), way.size,
                 stride_, at);
  } else if (channel.kind == OutputChannel::kExtra) {
    // A null row tells PassedChannel that no input lies under this one; input_row_ may still hold
    // an earlier row's values.
    PassedChannel(input_row ? input_row_.data() : nullptr,
                  static_cast<std::size_t>(source_.image->header.nchannels), channel.input_channel,
                  extra_source_.columns.data(), width, way.type, stride_, at);
  } else {
    FractionChannel(rgba_.data(), width, channel.kind, way.type, stride_, at);
  }
}

}  // namespace plinket
