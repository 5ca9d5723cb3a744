/*
 * Turns frame counts and timings into progress text for a stream, either as one line redrawn in
 * place or as a plain line per finished frame. Start sets the total and restarts the clock, and
 * FrameDone and Tick then pass the counts to BarLine, which only builds text, and Draw puts it on
 * the stream. Draw also marks the line as open and notes the time; Clear and Finish act on that
 * mark, and Tick uses the time to limit redraws.
 */
#include "renderer/run/progress_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "renderer/base/number_text.h"

namespace plinket {

namespace {

// Text beyond 159 characters is cut, since snprintf keeps the last byte for the terminator.
std::string Printed(const char* format, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

ProgressDisplay::Style ProgressDisplay::StyleFor(std::FILE* stream, bool quiet) {
  if (quiet) {
    return Style::kNone;
  }
  return ::isatty(::fileno(stream)) ? Style::kBar : Style::kLines;
}

int ProgressDisplay::WidthOf(std::FILE* stream) {
  winsize size{};
  // A terminal may answer with zero columns, so that case also falls through to COLUMNS.
  if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  if (const char* columns = std::getenv("COLUMNS")) {
    // Checked as the number typed, before it becomes an int.
    const std::optional<std::int64_t> parsed = ParseInteger(columns);
    if (parsed && *parsed > 0 && *parsed <= 100000) {
      return static_cast<int>(*parsed);
    }
  }
  return 80;
}

// A width of zero or less means asking the stream. It is asked once, so a later resize of the
// terminal is not followed.
ProgressDisplay::ProgressDisplay(Style style, bool verbose, std::FILE* stream, int width)
    : style_(style),
      verbose_(verbose),
      stream_(stream),
      width_(width > 0 ? width : WidthOf(stream)),
      start_(std::chrono::steady_clock::now()) {}

double ProgressDisplay::Elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::string FormatDuration(double seconds) {
  if (seconds < 60) {
    return Printed("%.1f s", seconds);
  }
  const long whole = std::lround(seconds);
  return Printed("%ld:%02ld", whole / 60, whole % 60);
}

std::string ProgressDisplay::BarLine(std::int64_t done, std::int64_t total, double elapsed,
                                     int width, double in_flight) {
  // A total of zero counts as complete, which avoids dividing by it. The cap keeps the bar within
  // its width if the in-flight part overshoots.
  const double fraction =
      total > 0 ? std::min(1.0, (static_cast<double>(done) + std::max(in_flight, 0.0)) /
                                    static_cast<double>(total))
                : 1;
  // Until a frame is done the rate is zero, and the time left shows as "?".
  const double fps = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
  const std::string left =
      fps > 0 ? FormatDuration(static_cast<double>(total - done) / fps) + " left" : "? left";
  // In the order shown; a narrow terminal drops the frame rate first, then the time left,
  // the count and the time elapsed, and keeps the percentage.
  const std::string parts[] = {
      Printed(" %3d%%", static_cast<int>(fraction * 100)),
      Printed("  %lld/%lld frames", static_cast<long long>(done), static_cast<long long>(total)),
      "  elapsed " + FormatDuration(elapsed),
      "  " + left,
      Printed("  %.2f fps", fps),
  };
  constexpr std::size_t kDropOrder[] = {4, 3, 1, 2};
  const std::size_t room = static_cast<std::size_t>(std::max(width - 1, 1));
  constexpr std::size_t kLeastBar = 10;
  bool kept[std::size(parts)] = {true, true, true, true, true};
  std::size_t text = 0;
  for (const std::string& part : parts) {
    text += part.size();
  }
  // With 25 of 100 frames after 10 s, the parts take 59 columns. At width 80 room is 79 and all
  // stay; at width 60 the frame rate and then the time left go, leaving 36.
  for (const std::size_t drop : kDropOrder) {
    if (text + kLeastBar + 2 <= room) {
      break;
    }
    kept[drop] = false;
    text -= parts[drop].size();
  }
  // The 2 is for the brackets. In that example the bar gets 18 columns at width 80, 4 of them
  // filled, and 21 at width 60.
  const std::size_t bar = std::min<std::size_t>(40, room > text + 2 ? room - text - 2 : 0);
  const std::size_t filled = static_cast<std::size_t>(fraction * static_cast<double>(bar));
  std::string line = "[" + std::string(filled, '#') + std::string(bar - filled, '.') + "]";
  for (std::size_t i = 0; i < std::size(parts); ++i) {
    if (kept[i]) {
      line += parts[i];
    }
  }
  // Cuts the line when even the brackets and the percentage do not fit.
  return line.substr(0, room);
}

void ProgressDisplay::Draw(const std::string& line) {
  // \r returns to the line's start and \033[K clears what a longer earlier line left.
  std::fprintf(stream_, "\r%s\033[K",
               line.substr(0, static_cast<std::size_t>(std::max(width_ - 1, 1))).c_str());
  std::fflush(stream_);
  line_open_ = true;
  last_drawn_ = std::chrono::steady_clock::now();
}

void ProgressDisplay::Status(const std::string& what) {
  if (style_ == Style::kBar) {
    Draw(what + " ...");
  }
}

// Restarting the clock keeps the preparation before the frames out of the rate and the time left.
void ProgressDisplay::Start(std::int64_t total_frames) {
  total_ = total_frames;
  done_ = 0;
  start_ = std::chrono::steady_clock::now();
  if (style_ == Style::kBar) {
    Draw(BarLine(0, total_, 0, width_));
  }
}

void ProgressDisplay::FrameDone(std::int64_t frame_number, double milliseconds,
                                const std::string& path) {
  ++done_;
  if (style_ == Style::kNone) {
    return;
  }
  const double elapsed = Elapsed();
  const std::string timing =
      verbose_ ? Printed(" in %.1f ms, %s", milliseconds, path.c_str()) : std::string();
  if (style_ == Style::kLines) {
    const double fps = elapsed > 0 ? static_cast<double>(done_) / elapsed : 0;
    const std::string left =
        fps > 0 ? FormatDuration(static_cast<double>(total_ - done_) / fps) : "?";
    std::fprintf(stream_, "frame %lld done%s (%lld/%lld, %.2f fps, %s left)\n",
                 static_cast<long long>(frame_number), timing.c_str(),
                 static_cast<long long>(done_), static_cast<long long>(total_), fps, left.c_str());
    std::fflush(stream_);
    return;
  }
  // Wipes the bar, prints the frame's line in its place and ends it, so the Draw below puts the
  // bar on the next row.
  if (verbose_) {
    std::fprintf(stream_, "\r\033[Kframe %lld done%s\n", static_cast<long long>(frame_number),
                 timing.c_str());
  }
  Draw(BarLine(done_, total_, elapsed, width_));
}

void ProgressDisplay::Tick(double in_flight) {
  constexpr auto kEvery = std::chrono::milliseconds(250);
  // A zero total, as before Start, would draw a full bar. Every Draw resets the wait, so a bar
  // just drawn by FrameDone is not drawn again at once.
  if (style_ != Style::kBar || total_ == 0 ||
      std::chrono::steady_clock::now() - last_drawn_ < kEvery) {
    return;
  }
  Draw(BarLine(done_, total_, Elapsed(), width_, in_flight));
}

void ProgressDisplay::Clear() {
  if (line_open_) {
    std::fputs("\r\033[K", stream_);
    std::fflush(stream_);
    line_open_ = false;
  }
}

// Unlike Clear, leaves the last bar visible. Does nothing when no line is open, so a second call
// adds no blank line.
void ProgressDisplay::Finish() {
  if (line_open_) {
    std::fputc('\n', stream_);
    std::fflush(stream_);
    line_open_ = false;
  }
}

}  // namespace plinket
