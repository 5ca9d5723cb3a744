// Frames into file bytes, encoded in memory through OpenImageIO (where a write cannot fail
// part-way). The format comes from the extension: any format the library writes that takes
// its output through an I/O proxy. The file's channels and type are those of the output's plan
// (output_plan.h), its metadata the input's that a frame keeps (kept_attributes.h), its
// windows those of frame_windows.h, its rows those of row_encoder.h. An EXR's other parts
// follow the rendered one.
#pragma once

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <string>
#include <vector>

#include "renderer/image_io/frame_format.h"
#include "simhost/pixels/world.h"

namespace plinket {

// The threads a run's writers may use besides their own: the EXR library compresses the blocks
// of a strip on that many, up to 8 (the image library's own threads stay at one, see
// image_open.cpp), and a strip's rows are encoded side by side on the host's threads, which the
// run bounds.
void WriteOnThreads(int threads);

// World as a file of path's format, written to sink as the image library makes its bytes, which
// the library takes to be written whole (a sink keeps its own failures); throws RunError naming
// path when the image library fails.
void EncodeFrame(const simhost::World& world, const std::string& path,
                 OIIO::Filesystem::IOProxy& sink, const FrameFormat& format = {},
                 const FrameSource& source = {});

// The same into memory: the file's bytes.
std::vector<unsigned char> EncodeFrame(const simhost::World& world, const std::string& path,
                                       const FrameFormat& format = {},
                                       const FrameSource& source = {});

}  // namespace plinket
