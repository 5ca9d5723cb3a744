// Whether a frame's file already on disk is one a run keeps (--skip-existing): a regular file
// that its format's reader opens and reads whole, every part of it, with the channels and the
// size the run writes. Anything less (an empty, truncated or header-only file, other bytes under
// the name, a frame of another run's size) is rendered again. The size compared is the display
// window where the format keeps one (the data window follows what the rain reached) and the
// picture's size otherwise.
#pragma once

#include <cstdint>
#include <string>

namespace plinket {

struct ExpectedFrame {
  // The reader's name for the format ("png", "openexr"), which is the writer's.
  std::string format;
  int channels = 0;
  // The format's writer leaves out an alpha channel that is opaque throughout (WebP's does).
  bool opaque_alpha_left_out = false;
  // The display window's size when keeps_display_window, else the picture's.
  int width = 0;
  int height = 0;
  bool keeps_display_window = false;
};

// Empty when the file at path is such a frame; otherwise why not, as a phrase that follows the
// file's name ("is empty", "cannot be read whole: ...").
std::string WhyNotWhole(const std::string& path, const ExpectedFrame& expected);

}  // namespace plinket
