// Where a frame lies in its file: its data window and display window. The display window is the
// input's, at the frame's resolution; the data window holds what the render wrote: the region
// asked for, or the whole layer. A format that keeps both windows (EXR, DPX) gets the whole
// layer cut to the input's data window and every pixel around it the render made other than
// transparent black (the ripples carry colour a little past a plate's edge), so a plate whose
// data window is smaller than its format comes back with the data window it had wherever the
// rain did not spill. Formats without windows get the picture at the layer's size.
#pragma once

#include "renderer/image_io/frame_format.h"
#include "simhost/pixels/world.h"

namespace plinket {

struct FrameWindows {
  // The part of the rendered world the file holds, in the world's pixels.
  int crop_x = 0;
  int crop_y = 0;
  int crop_width = 0;
  int crop_height = 0;
  // Where the file's data window starts, and its display window.
  int x = 0;
  int y = 0;
  int full_x = 0;
  int full_y = 0;
  int full_width = 0;
  int full_height = 0;
};

FrameWindows WindowsFor(const simhost::World& world, const FrameSource& source,
                        bool keeps_display_window);

}  // namespace plinket
