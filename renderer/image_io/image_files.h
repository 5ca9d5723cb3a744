// Image files in and out, through OpenImageIO: reading any format it knows at the file's own
// type (image_read.h), the one copy into a layer (image_to_layer.h), and frames encoded in
// memory (frame_encode.h) and written whole (whole_file_write.h): under a temporary name in
// the frame's folder with every write checked, flushed, and renamed into place, so a reader (or
// an interrupted run, or a full disk) never sees part of a frame.
#pragma once

#include <string>

#include "renderer/image_io/frame_encode.h"
#include "renderer/image_io/image_read.h"
#include "renderer/image_io/image_to_layer.h"
#include "renderer/image_io/whole_file_write.h"
#include "simhost/pixels/world.h"

namespace plinket {

// Encodes world and writes it whole to path; throws RunError and leaves no file at path or at
// its temporary name when either fails.
void WriteFrameFile(const simhost::World& world, const std::string& path,
                    const FrameFormat& format = {}, const FrameSource& source = {});

}  // namespace plinket
