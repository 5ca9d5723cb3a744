// A frame's rows, one after another, in its file's pixel layout, each channel the quickest way
// that gives its bytes: the colour and alpha of an integer layer written as they are come from
// one table of every channel value (they share the plan's type), when the frame has more pixels
// than the table has values; those of a float layer straight from its rows; the rest (grey,
// colours converted into the file's space, small frames) go by the pixel. Channels that pass
// through take the input's pixel under each of the frame's: at a reduced resolution the host's
// own choice of pixel (downsampled_pixels.h), and none outside the input's data window, where
// they are 0 as the layer is transparent there.
#pragma once

#include <OpenImageIO/imageio.h>

#include <cstddef>
#include <vector>

#include "renderer/image_io/frame_format.h"
#include "renderer/image_io/frame_windows.h"
#include "renderer/image_io/output_plan.h"
#include "simhost/pixels/world.h"

namespace plinket {

class RowEncoder {
 public:
  // header: the file's, whose channels take its channelformats, or its format for all.
  RowEncoder(const simhost::World& world, const OutputPlan& plan, const OIIO::ImageSpec& header,
             const FrameWindows& windows, const FrameFormat& format, const FrameSource& source);

  // Row y of the frame (0 at the top of its window) into row, the room of one file row.
  void Encode(int y, unsigned char* row);

 private:
  // Each channel's type and place in a file pixel, and the way its bytes are made.
  struct ChannelWay {
    OIIO::TypeDesc type;
    std::size_t size = 0;
    std::size_t offset = 0;
    bool from_table = false;
    bool from_float = false;
    // A pass: a float of the render's surface (FrameSource::surface).
    bool from_surface = false;
  };
  // For each of the frame's rows and columns, the row and column of the input's data window
  // under it, or -1 where it lies outside; the columns counted from first_column, the first of
  // those under the frame, up to end_column, so a row's conversion covers only them.
  struct ExtraSource {
    std::vector<int> rows;
    std::vector<int> columns;
    int first_column = 0;
    int end_column = 0;
  };

  void ChooseWays(const OIIO::ImageSpec& header);
  // R, G, B and perhaps A, in that order, one or two bytes each and all through the table: the
  // row is written in one pass over the pixels.
  bool IsColourRun() const;
  ExtraSource ExtraSourceFor() const;
  // The input's values under the frame's columns of the input's row input_y, as doubles.
  void ReadInputRow(int input_y);
  void EncodeChannel(std::size_t c, int world_y, bool input_row, unsigned char* at) const;

  const simhost::World& world_;
  const OutputPlan& plan_;
  const FrameWindows& windows_;
  const FrameFormat& format_;
  const FrameSource& source_;
  const bool converted_;
  std::vector<ChannelWay> ways_;
  std::vector<unsigned char> table_;
  bool by_pixel_ = false;
  bool extras_ = false;
  std::size_t stride_ = 0;
  bool colour_run_ = false;
  ExtraSource extra_source_;
  std::vector<double> rgba_;
  std::vector<double> input_row_;
};

}  // namespace plinket
