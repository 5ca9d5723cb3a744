/*
 * Joins the two steps of frame output: encoding finishes in memory before any writing starts.
 */
#include "renderer/image_io/image_files.h"

namespace plinket {

void WriteFrameFile(const simhost::World& world, const std::string& path, const FrameFormat& format,
                    const FrameSource& source) {
  WriteWholeFile(EncodeFrame(world, path, format, source), path);
}

}  // namespace plinket
