// Frame lists, chunks and frame-number patterns as typed: every accepted form with the frames
// it names, every malformed one with its message (the program's exit code 2 for them is
// checked end to end in frames_e2e_test.cpp).
#include <gtest/gtest.h>

#include <set>

#include "renderer/base/run_failure.h"
#include "renderer/frames/frame_pattern.h"
#include "renderer/frames/frame_range.h"

namespace plinket {
namespace {

// Goes through ForEach, so comparing its result checks the visiting order as well as the set of
// frames. It stores every frame, which suits the short lists here; the test of huge ranges asks
// Count, At and Contains instead.
std::vector<std::int64_t> Listed(const FrameRange& range) {
  std::vector<std::int64_t> frames;
  range.ForEach([&](std::int64_t frame) { frames.push_back(frame); });
  return frames;
}

// Each text is parsed once, then every way of asking for its frames has to give the same answer:
// ForEach through Listed, Count, First, Last and At. The third column is the normal form that
// Describe returns.
TEST(FrameListText, EachFormNamesItsFramesInOrder) {
  struct Case {
    const char* text;
    std::vector<std::int64_t> frames;
    const char* described;
  };
  const Case cases[] = {
      {"5", {5}, "5"},
      {"1-4", {1, 2, 3, 4}, "1-4"},
      {"7-7", {7}, "7"},
      {"1-20x5", {1, 6, 11, 16}, "1-16x5"},  // the step need not reach the last frame
      {"1-21x5", {1, 6, 11, 16, 21}, "1-21x5"},
      {"1,5,9", {1, 5, 9}, "1,5,9"},
      {" 1 , 5 ", {1, 5}, "1,5"},
      {"-3", {-3}, "-3"},
      {"-3-1", {-3, -2, -1, 0, 1}, "-3-1"},
      {"-10--8", {-10, -9, -8}, "-10--8"},
      {"-4-4x4", {-4, 0, 4}, "-4-4x4"},
      {"1-3,10-14x2,20", {1, 2, 3, 10, 12, 14, 20}, "1-3,10-14x2,20"},
  };
  for (const Case& c : cases) {
    const FrameRange range = ParseFrameList(c.text, "--frames");
    EXPECT_EQ(Listed(range), c.frames) << c.text;
    EXPECT_EQ(range.Count(), static_cast<std::int64_t>(c.frames.size())) << c.text;
    EXPECT_EQ(range.First(), c.frames.front()) << c.text;
    EXPECT_EQ(range.Last(), c.frames.back()) << c.text;
    // At counts positions from 0 and not frame numbers: for "-4-4x4", At(0) is -4 and At(2) is 4.
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      EXPECT_EQ(range.At(static_cast<std::int64_t>(i)), c.frames[i]) << c.text << " #" << i;
    }
    // Describe gives the frames in their shortest form, not the text as typed: "7-7" becomes "7",
    // spaces go, and "1-20x5" ends at 16, the last frame it reaches. Parsing that form again must
    // name the same frames, so it can stand in for the original text.
    EXPECT_EQ(range.Describe(), c.described);
    EXPECT_EQ(Listed(ParseFrameList(range.Describe(), "--frames")), c.frames) << c.text;
  }
}

TEST(FrameListText, HugeRangesAreCountedNotListed) {
  // The widest list that parses, from the lowest to the highest accepted frame. Both ends and zero
  // count, so 10,000,000 + 10,000,000 + 1 = 20,000,001 frames, and the last one sits at position
  // 20,000,000.
  const FrameRange all = ParseFrameList("-10000000-10000000", "--frames");
  EXPECT_EQ(all.Count(), 20'000'001);
  EXPECT_EQ(all.At(20'000'000), 10'000'000);
  EXPECT_TRUE(all.Contiguous());
  EXPECT_TRUE(all.Contains(-17));
  // 10,000,000 / 3 is 3,333,333 with 1 left over, so the last frame is 3 * 3,333,333 = 9,999,999
  // and frame 0 adds one to the count. Contains has to respect the step: 10 lies inside the ends
  // but is no multiple of 3, while 12 is.
  const FrameRange stepped = ParseFrameList("0-10000000x3", "--frames");
  EXPECT_EQ(stepped.Count(), 3'333'334);
  EXPECT_EQ(stepped.Last(), 9'999'999);
  EXPECT_FALSE(stepped.Contiguous());
  EXPECT_FALSE(stepped.Contains(10));
  EXPECT_TRUE(stepped.Contains(12));
}

TEST(FrameListText, MalformedListsNameTheFault) {
  struct Case {
    const char* text;
    const char* message;
  };
  // A dash is a sign at the start of a number and a separator after one, so "1-" fails on its
  // empty second number, quoted as "". Items must rise strictly from one to the next: "3,3" is
  // refused like "5,1", and "1-10,5" is measured against the range's last frame, 10.
  const Case cases[] = {
      {"", "empty item"},
      {"1,,5", "empty item"},
      {"1,", "empty item"},
      {"a-b", "\"a\" is not a frame number"},
      {"1.5", "\"1.5\" is not a frame number"},
      {"-", "\"-\" is not a frame number"},
      {"1-", "\"\" is not a frame number"},
      {"9-5", "\"9-5\" is reversed"},
      {"1-10x0", "must be 1 or more"},
      {"1-10x-2", "must be 1 or more"},
      {"1-10x", "no whole step"},
      {"1-10x2.5", "no whole step"},
      {"5x2", "a step needs a range"},
      {"5,1", "increasing order"},
      {"1-10,5", "frame 5 comes after frame 10"},
      {"3,3", "increasing order"},
      {"10000001", "run from -10000000 to 10000000"},
      {"-10000001-0", "run from -10000000 to 10000000"},
  };
  for (const Case& c : cases) {
    try {
      ParseFrameList(c.text, "--frames");
      // ADD_FAILURE doesn't leave the test, so one text that is wrongly accepted still lets the
      // remaining cases run.
      ADD_FAILURE() << "no error for \"" << c.text << "\"";
    } catch (const UsageError& error) {
      // Only a fragment is searched for, so the wording around it may change without touching the
      // table.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.text << ": " << error.what();
    }
  }
}

TEST(FrameRangeText, ChoosesFramesByFrameListOrDuration) {
  // About 29.97 frames a second. Frame 89 starts at 89 * 1001 / 30000 = 2.970 s and frame 90 at
  // 3.003 s, so three seconds hold frames 0 to 89.
  const FrameRate ntsc{30000, 1001};
  struct Case {
    FrameRangeText text;
    FrameRate rate;
    const char* frames;
  };
  // The three texts are a single frame, a frame list and a duration in seconds; {} leaves one out.
  // A duration takes the frames that start before it ends: at 30 fps frame 3 starts exactly at 0.1
  // s and is left out, and at 24000/1001 frame 23 starts at 0.959 s but frame 24 only at 1.001 s.
  const Case cases[] = {
      {{}, FrameRate{}, "0-89"},                        // three seconds at 30 fps
      {{{}, {}, "3"}, ntsc, "0-89"},                    // 89.9 frame starts before 3 s
      {{{}, {}, "0.1"}, FrameRate{}, "0-2"},            // 3 frames, not 4, despite rounding
      {{{}, {}, "1"}, FrameRate{24000, 1001}, "0-23"},  // 23.976 frames in 1 s
      {{{}, {}, "1e-12"}, FrameRate{}, "0"},            // frame 0 starts within any duration
      {{"12", {}, {}}, FrameRate{}, "12"},
      {{"-12", {}, {}}, FrameRate{}, "-12"},
      {{{}, "5-9", {}}, FrameRate{}, "5-9"},
      {{{}, "1001-1048x2", {}}, FrameRate{}, "1001-1047x2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseFrameRange(c.text, c.rate).Describe(), c.frames);
  }
}

TEST(FrameRangeText, DurationsWithoutFramesAndConflictingChoicesNameTheProblem) {
  struct Case {
    FrameRangeText text;
    const char* message;
  };
  // Zero and negative durations are read as numbers and refused because no frame starts before
  // they end. A single frame and a list exclude each other even where they agree, as with "1" and
  // "1-2".
  const Case cases[] = {
      {{{}, {}, "0"}, "holds no frame"},
      {{{}, {}, "-2"}, "holds no frame"},
      {{"1", "1-2", {}}, "only one of"},
      {{"x", {}, {}}, "not a frame number"},
  };
  for (const Case& c : cases) {
    try {
      ParseFrameRange(c.text, FrameRate{});
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const UsageError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(ChunkText, TheChunksOfAShotHoldEachFrameOnceInOrder) {
  // Four shots of 90 frames that differ in start, sign and step; "0-267x3" has 267 / 3 + 1 = 90.
  // Chunks are thus cut by position in the shot and not by frame number.
  for (const char* shot_text : {"0-89", "1001-1090", "-40-49", "0-267x3"}) {
    const FrameRange shot = ParseFrameList(shot_text, "--frames");
    // The chunk sizes expected below are worked out from 90, so a shot of another length has to
    // stop the test here.
    ASSERT_EQ(shot.Count(), 90) << shot_text;
    // One chunk is the whole shot, 4 give 22, 22, 22 and 24 frames, and 7 give six chunks of 12
    // and a last one of 18.
    for (const std::int64_t n : {1, 4, 7}) {
      std::vector<std::int64_t> joined;
      // Chunk numbers start at 1, as in the typed form "1/4".
      for (std::int64_t i = 1; i <= n; ++i) {
        const FrameRange chunk = ChunkOf(shot, ChunkChoice{i, n});
        // Equal chunks of 90 / n frames; the last one also takes the remainder.
        EXPECT_EQ(chunk.Count(), i < n ? 90 / n : 90 - (n - 1) * (90 / n))
            << shot_text << " " << i << "/" << n;
        const std::vector<std::int64_t> frames = Listed(chunk);
        joined.insert(joined.end(), frames.begin(), frames.end());
      }
      // Comparing the joined chunks with the whole shot catches a gap, a frame rendered twice and
      // a wrong order at once.
      EXPECT_EQ(joined, Listed(shot)) << shot_text << " in " << n;
    }
  }
}

TEST(ChunkText, MalformedChunksNameTheFault) {
  EXPECT_EQ(ParseChunk("3/7").index, 3);
  EXPECT_EQ(ParseChunk("3/7").count, 7);
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"3", "is not I/N"},
      {"3/", "is not I/N"},
      {"a/b", "is not I/N"},
      {"0/4", "I must lie in 1 to 4"},
      {"5/4", "I must lie in 1 to 4"},
      {"1/0", "N must lie in"},
  };
  for (const Case& c : cases) {
    try {
      ParseChunk(c.text);
      ADD_FAILURE() << "no error for \"" << c.text << "\"";
    } catch (const UsageError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(FramePatternText, FieldsPadFrameNumbersAndTranslateForFfmpeg) {
  struct Case {
    const char* text;
    std::int64_t frame;
    const char* path;
    const char* ffmpeg;
  };
  // A run of '#' or '@' is as wide as it is long, except that a lone '#' means four digits. The
  // last column is the same field in printf form, where "%%" stays doubled because it stands for
  // one percent sign; the path holds the single sign.
  const Case cases[] = {
      {"out/f_%04d.png", 7, "out/f_0007.png", "out/f_%04d.png"},
      {"out/f_####.exr", 12, "out/f_0012.exr", "out/f_%04d.exr"},
      {"f_#.exr", 12, "f_0012.exr", "f_%04d.exr"},  // a lone '#' is four digits too
      {"f_##.png", 7, "f_07.png", "f_%02d.png"},
      {"f_@.png", 5, "f_5.png", "f_%01d.png"},
      {"f_@@@.png", 5, "f_005.png", "f_%03d.png"},
      {"f%d.png", 123, "f123.png", "f%d.png"},
      {"100%%_#.png", 5, "100%_0005.png", "100%%_%04d.png"},
      {"f_####.png", 12345, "f_12345.png", "f_%04d.png"},  // longer numbers keep every digit
      {"f_%04d.png", -5, "f_-005.png", "f_%04d.png"},      // the sign counts, as in printf
      {"f_#.png", -12, "f_-012.png", "f_%04d.png"},
      {"single.png", 9, "single.png", "single.png"},
  };
  for (const Case& c : cases) {
    const FramePattern pattern = FramePattern::Parse(c.text, "--output");
    EXPECT_EQ(pattern.PathFor(c.frame), c.path) << c.text;
    EXPECT_EQ(pattern.FfmpegPattern(), c.ffmpeg) << c.text;
    // FrameOf must undo PathFor, padding and sign included. Without a field each frame gets the
    // same path, so there is no number to read back.
    if (pattern.HasField()) {
      EXPECT_EQ(pattern.FrameOf(c.path), c.frame) << c.text;
    }
  }
  EXPECT_FALSE(FramePattern::Parse("single.png", "--output").HasField());
}

TEST(FramePatternText, FrameOfTakesOnlyThePatternsOwnSpelling) {
  const FramePattern pattern = FramePattern::Parse("in/f_%04d.png", "input");
  EXPECT_EQ(pattern.FrameOf("in/f_0000.png"), 0);
  EXPECT_EQ(pattern.FrameOf("in/f_1001.png"), 1001);
  // A path counts only if PathFor could have written it. "f_7" is under four digits, "f_00007" has
  // a zero too many, and -7 would be spelled "-007", not "-0007". Twenty nines don't fit in 64
  // bits and must give no frame rather than a wrapped number.
  for (const char* path :
       {"in/f_7.png", "in/f_00007.png", "in/f_+007.png", "in/f_00a7.png", "in/f_.png", "f_0007.png",
        "in/f_0007.png.tmp", "in/f_-0007.png", "in/f_99999999999999999999.png"}) {
    EXPECT_EQ(pattern.FrameOf(path), std::nullopt) << path;
  }
  // The folder keeps its closing slash, and a field in the folder part is told apart from one in
  // the file name.
  EXPECT_EQ(pattern.FolderText(), "in/");
  EXPECT_FALSE(pattern.FieldInFolderName());
  EXPECT_TRUE(FramePattern::Parse("shot_%04d/frame.png", "input").FieldInFolderName());
}

TEST(FramePatternText, MalformedFieldsNameTheFault) {
  struct Case {
    const char* text;
    const char* message;
  };
  // '#' and '@' don't combine into one field, so "#@" counts as two even with nothing between
  // them. Widths up to 12 are allowed; both spellings of 13 are refused.
  const Case cases[] = {
      {"f_%04x.png", "'%' starts no frame field"},
      {"f_%.png", "'%' starts no frame field"},
      {"a%", "'%' starts no frame field"},
      {"a_%04d_%04d.png", "more than one frame field"},
      {"a_##_%d.png", "more than one frame field"},
      {"a_#@.png", "more than one frame field"},
      {"a_@_#.png", "more than one frame field"},
      {"f_%013d.png", "wider than 12 digits"},
      {"f_#############.png", "wider than 12 digits"},
  };
  for (const Case& c : cases) {
    try {
      FramePattern::Parse(c.text, "--output");
      ADD_FAILURE() << "no error for \"" << c.text << "\"";
    } catch (const UsageError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace plinket
