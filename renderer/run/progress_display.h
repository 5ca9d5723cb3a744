// Progress of a run on stderr. On a terminal: one line redrawn in place, never wider than the
// terminal (so it never wraps), with a bar, the percentage, frames done, frames per second, the
// time elapsed and the time left; before the frames, what the run is doing (reading a large
// input, making the preview) in the same place. Otherwise one plain line per finished frame and
// no status. Nothing when quiet. With verbose, each frame's time and file on a line of its own
// (above the bar on a terminal). Called from one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace plinket {

class ProgressDisplay {
 public:
  enum class Style { kBar, kLines, kNone };

  // kBar when stream is a terminal, kLines otherwise, kNone when quiet.
  static Style StyleFor(std::FILE* stream, bool quiet);
  // The terminal's width in columns (80 when it cannot be told).
  static int WidthOf(std::FILE* stream);

  ProgressDisplay(Style style, bool verbose, std::FILE* stream = stderr, int width = 0);

  // What the run is doing now, such as "reading the input"; shown on a terminal only.
  void Status(const std::string& what);
  // The frames start now; total is the number that will be rendered.
  void Start(std::int64_t total_frames);
  // frame_number finished in milliseconds, written to path.
  void FrameDone(std::int64_t frame_number, double milliseconds, const std::string& path);
  // The frames being rendered have come this far, in frames; on a terminal the bar is drawn
  // again with them a few times a second, so a long frame moves it and the time elapsed.
  void Tick(double in_flight);
  // Ends the bar's line so later output starts on a fresh one.
  void Finish();
  // Takes a status off the line again.
  void Clear();

  // The bar's line for done of total frames after elapsed seconds, at most width - 1 columns
  // (the last column would make some terminals wrap); the bar and the percentage count the
  // in_flight part of frames too, the frame count, rate and time left only the frames done.
  static std::string BarLine(std::int64_t done, std::int64_t total, double elapsed, int width,
                             double in_flight = 0);

 private:
  double Elapsed() const;
  void Draw(const std::string& line);

  Style style_;
  bool verbose_;
  std::FILE* stream_;
  int width_;
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_drawn_;
  bool line_open_ = false;
};

// "1:05" or "12.3 s".
std::string FormatDuration(double seconds);

}  // namespace plinket
