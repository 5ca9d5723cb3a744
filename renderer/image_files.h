// Image files in and out, through OpenImageIO. Reading takes any format it knows (8-bit,
// 16-bit, half or float, one to four or more channels: grey, grey + alpha, RGB, RGBA). Writing
// picks the format from the extension and maps the layer's depth onto it:
//   8-bit layer   -> 8-bit PNG/TIFF/JPEG, EXR as float (v / 255);
//   16-bit layer  -> 16-bit PNG/TIFF with 0..32768 written as 0..65535, JPEG 8-bit,
//                    EXR as float (v / 32768);
//   float layer   -> 32-bit float EXR/TIFF, 16-bit PNG and 8-bit JPEG (clamped to 0..1).
// A frame is encoded in memory, written under a temporary name in its folder with every write
// checked, flushed, and renamed into place, so a reader (or an interrupted run, or a full disk)
// never sees part of a frame.
#pragma once

#include <string>
#include <vector>

#include "renderer/rgba_image.h"
#include "renderer/whole_file_write.h"
#include "simhost/world.h"

namespace plinket {

// Throws RunError naming the path when the file is missing or unreadable.
RgbaImage ReadImageFile(const std::string& path);

// Whether the extension names a format frames can be written in (png, tif, tiff, exr, jpg,
// jpeg, letter case ignored).
bool IsWritableExtension(const std::string& path);

// The bytes of world (of any of the three depths) as a file of path's format, encoded in
// memory; throws RunError naming path when the image library fails.
std::vector<unsigned char> EncodeFrame(const simhost::World& world, const std::string& path);

// Encodes world and writes it whole to path (see whole_file_write.h); throws RunError and leaves
// no file at path or at its temporary name when either fails.
void WriteFrameFile(const simhost::World& world, const std::string& path);

}  // namespace plinket
