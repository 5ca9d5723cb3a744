// The progress line on a terminal: never wider than the terminal, whatever its width, with the
// percentage always and the elapsed time wherever it fits; verbose frame lines and statuses
// drawn in the same place.
#include "renderer/run/progress_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "renderer/image_io/image_files.h"
#include "renderer/support/e2e_support.h"
#include "renderer/support/plinket_process.h"

namespace plinket {
namespace {

// What a terminal would show on each line: the text between carriage returns and newlines,
// without the escape that clears the rest of the line.
std::vector<std::string> ShownLines(std::string text) {
  for (std::size_t at = text.find("\033[K"); at != std::string::npos; at = text.find("\033[K")) {
    text.erase(at, 3);
  }
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

TEST(ProgressLine, FitsEveryWidthAndKeepsThePercentage) {
  for (const int width : {12, 20, 30, 45, 60, 80, 132, 300}) {
    for (const std::int64_t done : {0, 1, 45, 90}) {
      const std::string line = ProgressDisplay::BarLine(done, 90, 12.5, width);
      EXPECT_LE(static_cast<int>(line.size()), width - 1) << width << ": " << line;
      if (width >= 20) {
        EXPECT_NE(line.find('%'), std::string::npos) << width << ": " << line;
      }
      if (width >= 45) {
        EXPECT_NE(line.find("elapsed 12.5 s"), std::string::npos) << width << ": " << line;
      }
    }
  }
  EXPECT_EQ(ProgressDisplay::BarLine(45, 90, 30, 132),
            "[####################....................]  50%  45/90 frames  elapsed 30.0 s  "
            "30.0 s left  1.50 fps");
  // 39 columns: the percentage and the time elapsed leave 18 for the bar.
  EXPECT_EQ(ProgressDisplay::BarLine(90, 90, 75, 40), "[##################] 100%  elapsed 1:15");
  // Frames being rendered fill the bar and the percentage, never the count, rate or time left;
  // they cannot take the bar past its end.
  EXPECT_EQ(ProgressDisplay::BarLine(0, 1, 12, 80, 0.5),
            "[#############.............]  50%  0/1 frames  elapsed 12.0 s  ? left  0.00 fps");
  EXPECT_EQ(ProgressDisplay::BarLine(44, 90, 30, 132, 1.5),
            "[####################....................]  50%  44/90 frames  elapsed 30.0 s  "
            "31.4 s left  1.47 fps");
  EXPECT_EQ(ProgressDisplay::BarLine(89, 90, 30, 40, 3), "[################] 100%  elapsed 30.0 s");
}

// A frame that takes seconds (a storm at the top of the controls' ranges) moves the line on a
// terminal before it is done, as the host hears the effect report how far its replay has come;
// it stood at 0% until the frame was written.
TEST(ProgressLine, ALongFrameMovesTheLineOnATerminalBeforeItIsDone) {
  const plinket_testing::ScratchFolder folder;
  WriteFrameFile(plinket_testing::PatternLayer(64, 48, PixelDepth::k8), folder / "in.png");
  const std::string command = std::string("'") + PLINKET_BINARY + "' render '" + folder / "in.png" +
                              "' --frame 100 --set 'Drip Rate=100' --set 'Longevity (sec)=15' "
                              "-o '" +
                              folder / "storm.png" + "'";
  // script(1) gives the program a terminal and copies what it draws there.
  const plinket_testing::ProcessResult run =
      plinket_testing::RunShell("script -qfec \"" + command + "\" /dev/null");
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  std::vector<std::string> moving;
  for (const std::string& line : ShownLines(run.out)) {
    if (line.find(" 0/1 frames") != std::string::npos && line.find("  0%") == std::string::npos) {
      moving.push_back(line);
    }
  }
  EXPECT_FALSE(moving.empty()) << run.out;
}

TEST(ProgressLine, StatusesAndVerboseFramesStayWithinTheTerminal) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  constexpr int kWidth = 36;
  {
    ProgressDisplay progress(ProgressDisplay::Style::kBar, true, stream, kWidth);
    progress.Status("reading the input a_rather_long_folder_name/shot_%04d.exr");
    progress.Start(3);
    for (int frame = 1001; frame <= 1003; ++frame) {
      progress.FrameDone(frame, 12.25, "out/f_" + std::to_string(frame) + ".png");
    }
    progress.Finish();
  }
  std::rewind(stream);
  std::string text;
  for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
    text += static_cast<char>(c);
  }
  std::fclose(stream);
  for (const std::string& line : ShownLines(text)) {
    if (line.rfind("frame ", 0) == 0) {
      continue;  // a verbose frame line is a line of its own, like any log line
    }
    EXPECT_LE(static_cast<int>(line.size()), kWidth - 1) << line;
  }
  EXPECT_NE(text.find("reading the input a_rather"), std::string::npos) << text;
  EXPECT_NE(text.find("frame 1002 done in 12.2 ms, out/f_1002.png\n"), std::string::npos) << text;
  EXPECT_NE(text.find("100%"), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n');
}

TEST(ProgressLine, PlainLinesAndQuietShowNoStatus) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  {
    ProgressDisplay lines(ProgressDisplay::Style::kLines, false, stream, 80);
    lines.Status("reading the input");
    lines.Start(1);
    lines.FrameDone(7, 3, "f7.png");
    ProgressDisplay quiet(ProgressDisplay::Style::kNone, true, stream, 80);
    quiet.Status("reading the input");
    quiet.Start(1);
    quiet.FrameDone(8, 3, "f8.png");
    quiet.Finish();
  }
  std::rewind(stream);
  char buffer[256] = {};
  const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, stream);
  std::fclose(stream);
  const std::string text(buffer, got);
  EXPECT_EQ(text.rfind("frame 7 done (1/1, ", 0), 0u) << text;
  EXPECT_EQ(text.find("reading"), std::string::npos) << text;
  EXPECT_EQ(text.find("frame 8"), std::string::npos) << text;
}

}  // namespace
}  // namespace plinket
