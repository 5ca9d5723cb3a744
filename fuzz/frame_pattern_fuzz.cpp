// The frame-pattern reader on arbitrary text: a pattern is either read, and then names every
// frame and its ffmpeg form, or refused with one UsageError.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "fuzz/input_text.h"
#include "renderer/base/run_failure.h"
#include "renderer/frames/frame_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = plinket_fuzz::AsText(data, size);
  (void)plinket::LooksLikePattern(text);
  try {
    const plinket::FramePattern pattern = plinket::FramePattern::Parse(text, "--output");
    for (const std::int64_t frame :
         {std::int64_t{0}, std::int64_t{7}, std::int64_t{10'000'000}, std::int64_t{-3},
          std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
      (void)pattern.PathFor(frame);
    }
    (void)pattern.FfmpegPattern();
  } catch (const plinket::UsageError&) {
  }
  return 0;
}
