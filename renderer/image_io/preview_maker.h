// The animated preview of a run's frames (GIF, or H.264 MP4), made by ffmpeg when it is
// installed. ffmpeg is started directly with an argument vector, never through a shell, so no
// path is ever interpreted as shell text. The preview is written under a temporary name and
// renamed into place. GIF previews are scaled down to at most 640 pixels across.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "renderer/frames/frame_pattern.h"
#include "renderer/frames/frame_rate.h"

namespace plinket {

enum class PreviewKind { kGif, kMp4 };

// The preview kind for a file name by its extension; throws UsageError for any other.
PreviewKind PreviewKindFor(const std::string& path);

struct PreviewRequest {
  FramePattern frames;
  std::int64_t first_frame = 0;
  std::int64_t frame_count = 0;
  FrameRate rate;
  std::string path;
  // Frames that hold linear light (EXR): shown through the sRGB curve, as a display would.
  bool linear_frames = false;
};

enum class PreviewOutcome { kMade, kNoFfmpeg, kStopped };

// Runs ffmpeg and waits for it. kNoFfmpeg when it is not installed (nothing written); throws
// RunError with ffmpeg's own last message when it fails. should_stop is polled while ffmpeg
// runs; when it answers true, ffmpeg is ended, its temporary file removed and kStopped given.
PreviewOutcome MakePreview(const PreviewRequest& request, const std::function<bool()>& should_stop);

// The argument vector given to ffmpeg (program name first), for the given temporary output.
std::vector<std::string> FfmpegArguments(const PreviewRequest& request,
                                         const std::string& temporary_path);

}  // namespace plinket
