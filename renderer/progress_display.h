// Progress of a run on stderr: on a terminal a bar redrawn in place with frames done, frames
// per second and the time left; otherwise one plain line per finished frame; nothing when
// quiet. Called from the thread that collects finished frames only.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace plinket {

class ProgressDisplay {
 public:
  enum class Style { kBar, kLines, kNone };

  // kBar when stream is a terminal, kLines otherwise, kNone when quiet.
  static Style StyleFor(std::FILE* stream, bool quiet);

  ProgressDisplay(Style style, std::int64_t total_frames, std::FILE* stream = stderr);

  void FrameDone(std::int64_t frame_number);
  // Ends the bar's line so later output starts on a fresh one.
  void Finish();

 private:
  double Elapsed() const;

  Style style_;
  std::int64_t total_;
  std::int64_t done_ = 0;
  std::FILE* stream_;
  std::chrono::steady_clock::time_point start_;
  bool line_open_ = false;
};

// "1:05" or "12.3 s".
void FormatDuration(double seconds, char* text, std::size_t size);

}  // namespace plinket
