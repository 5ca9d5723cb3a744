/*
 * Prints how far a run has come, as a bar redrawn in place or a line per frame. The constructor
 * starts a steady clock; FrameDone adds to a running count, takes the mean rate since that start
 * and derives the time left from it. Finish belongs after the last frame, to close the bar's open
 * line. Nothing here locks, so calls must not overlap.
 */
#include "renderer/progress_display.h"

#include <unistd.h>

#include <cmath>

namespace plinket {

ProgressDisplay::Style ProgressDisplay::StyleFor(std::FILE* stream, bool quiet) {
  if (quiet) {
    return Style::kNone;
  }
  return ::isatty(::fileno(stream)) ? Style::kBar : Style::kLines;
}

ProgressDisplay::ProgressDisplay(Style style, std::int64_t total_frames, std::FILE* stream)
    : style_(style),
      total_(total_frames),
      stream_(stream),
      start_(std::chrono::steady_clock::now()) {}

double ProgressDisplay::Elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void FormatDuration(double seconds, char* text, std::size_t size) {
  if (seconds < 60) {
    std::snprintf(text, size, "%.1f s", seconds);
    return;
  }
  // Rounding comes before the split, so 119.7 becomes 120 and prints 2:00, not 1:60.
  const long whole = std::lround(seconds);
  std::snprintf(text, size, "%ld:%02ld", whole / 60, whole % 60);
}

void ProgressDisplay::FrameDone(std::int64_t frame_number) {
  ++done_;
  if (style_ == Style::kNone) {
    return;
  }
  const double elapsed = Elapsed();
  const double fps = elapsed > 0 ? static_cast<double>(done_) / elapsed : 0;
  char left[32] = "?";
  // Assumes the mean rate holds: 5 of 20 frames in 2 s make 2.5 fps, so 15 / 2.5 gives 6.0 s.
  // Without a rate the question mark stays.
  if (fps > 0) {
    FormatDuration(static_cast<double>(total_ - done_) / fps, left, sizeof left);
  }
  if (style_ == Style::kLines) {
    std::fprintf(stream_, "frame %lld done (%lld/%lld, %.2f fps, %s left)\n",
                 static_cast<long long>(frame_number), static_cast<long long>(done_),
                 static_cast<long long>(total_), fps, left);
    std::fflush(stream_);
    return;
  }
  constexpr int kWidth = 30;
  // Rounds down to whole cells: 7 of 20 frames fill 30 * 7 / 20 = 10.
  const int filled = static_cast<int>(kWidth * done_ / (total_ > 0 ? total_ : 1));
  char bar[kWidth + 1];
  for (int i = 0; i < kWidth; ++i) {
    bar[i] = i < filled ? '#' : '.';
  }
  bar[kWidth] = '\0';
  // \r returns to the line's start and \033[K clears what a longer earlier line left.
  std::fprintf(stream_, "\r[%s] %lld/%lld frames  %.2f fps  %s left\033[K", bar,
               static_cast<long long>(done_), static_cast<long long>(total_), fps, left);
  std::fflush(stream_);
  line_open_ = true;
}

void ProgressDisplay::Finish() {
  if (line_open_) {
    std::fputc('\n', stream_);
    std::fflush(stream_);
    line_open_ = false;
  }
}

}  // namespace plinket
