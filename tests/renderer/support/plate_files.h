// A compositor's plates for the end-to-end tests, written with the image library as a
// compositing package writes them: named channels of their own types, a data window placed in a
// display window, compression, tiles, bit depth, pixel aspect ratio, frame rate, a timecode and
// a studio's attributes; and a file's header as `oiiotool --info -v` shows it, to compare a
// frame's with its input's.
#pragma once

#include <OpenImageIO/imageio.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plinket_testing {

struct Plate {
  std::vector<std::string> channels = {"R", "G", "B", "A"};
  // One type for every channel, or one each.
  std::vector<OIIO::TypeDesc> types = {OIIO::TypeDesc::HALF};
  int width = 96;
  int height = 64;
  // The data window's corner, and the display window's size (0: the data window's).
  int x = 0;
  int y = 0;
  int full_width = 0;
  int full_height = 0;
  std::string compression;
  int tile = 0;
  int bits = 0;
  float pixel_aspect = 1.0f;
  // Frames and seconds, as an EXR's FramesPerSecond; none: no rate.
  std::optional<std::pair<int, int>> rate = std::pair{24, 1};
  // The part's name in a multi-part file.
  std::string name;
  // A timecode, 01:00:41:16.
  bool timecode = false;
  // Extra attributes, NAME=VALUE, as strings.
  std::vector<std::pair<std::string, std::string>> attributes = {{"Artist", "the test"},
                                                                 {"studio:shot", "sh010"}};
};

// Writes the parts into one file at path (several only for EXR); the pixels differ for every
// pixel and channel, alpha is 1 and Z runs from 1 to 10. Fails the test when the library
// cannot write it.
void WritePlate(const std::string& path, const std::vector<Plate>& parts);
inline void WritePlate(const std::string& path, const Plate& plate) {
  WritePlate(path, std::vector<Plate>{plate});
}

// Each part's header as `oiiotool --info -v` shows it, one line a field, without the lines
// naming the file and without the attributes named (Software and the like, which a frame sets
// anew).
std::vector<std::string> InfoLines(const std::string& path,
                                   const std::vector<std::string>& left_out = {"Software"});

}  // namespace plinket_testing
