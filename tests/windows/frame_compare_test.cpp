/*
 * Checks the comparison and the record file format on small frames built in memory. Most
 * comparison tests build a Linux record, copy it, change one thing in the copy and look at the
 * verdict, so a failure points at that one change. CoordinateFrame supplies pixels whose values
 * follow from their place, which lets the tests predict both the value and the position named in a
 * message. The last two tests write a record to a stream and read it back, and feed damaged text
 * to the reader.
 */
#include "windows/frame_compare.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <limits>
#include <sstream>

namespace wincheck {
namespace {

// A 3 x 2 frame whose channel c of pixel (x, y) holds base + x + 10 * y + c, so a message that
// names the wrong pixel or channel shows it.
FrameRecord CoordinateFrame(int depth, uint32_t base) {
  FrameRecord frame{"f" + std::to_string(depth), 0, depth, 3, 2, {}};
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 3; ++x) {
      for (uint32_t c = 0; c < 4; ++c) {
        const uint32_t v = base + x + 10 * y + c;
        // At 32 bits a channel holds the bit pattern of the float, not the number itself.
        frame.channels.push_back(depth == 32 ? std::bit_cast<uint32_t>(static_cast<float>(v)) : v);
      }
    }
  }
  return frame;
}

// Row 1 of width 3, column 2, is pixel 5; four channels each and offset 2 for green give index 22.
constexpr std::size_t kPixel21Green = (1 * 3 + 2) * 4 + 2;

uint32_t FloatBits(float v) {
  return std::bit_cast<uint32_t>(v);
}

// One changed channel and the verdict expected for it. At depth 32 changed_to is a bit pattern,
// otherwise a level. Identical implies agree, so false with true cannot occur.
struct PixelCase {
  const char* what;
  int depth;
  uint32_t changed_to;  // new value of pixel (2, 1) green
  bool agree;
  bool identical;
};

class PixelTolerance : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelTolerance, JudgesOneChangedChannel) {
  const PixelCase& c = GetParam();
  CheckRecord linux_run;
  // With base 200 the largest value is 200 + 2 + 10 + 3 = 215, which still fits 8 bits.
  linux_run.frames.push_back(CoordinateFrame(c.depth, 200));
  CheckRecord windows_run = linux_run;
  windows_run.frames[0].channels[kPixel21Green] = c.changed_to;

  const Comparison result = CompareRecords(linux_run, windows_run);
  EXPECT_EQ(result.Agree(), c.agree) << Describe(result);
  EXPECT_EQ(result.Identical(), c.identical) << Describe(result);
  if (!c.agree) {
    // The changed channel is the only difference, so one message is expected. The assertion must
    // stop the test here, because the next line reads element 0.
    ASSERT_EQ(result.mismatches.size(), 1u);
    EXPECT_NE(result.mismatches[0].find("pixel (2, 1) green"), std::string::npos)
        << result.mismatches[0];
  }
  if (c.agree && !c.identical) {
    ASSERT_EQ(result.tolerated.size(), 1u);
    EXPECT_EQ(result.tolerated[0].channels_differing, 1u);
  }
}

// Pixel (2, 1) green holds 200 + 2 + 10 + 2 = 214.
const float kGreen = 214.0f;
// The cases sit on both sides of each limit: one level against two, and 9e-6 against 2e-5 around
// the relative 1e-5. The next float above 214 is 2^-16 away, about 7e-8 relative. NaN and infinity
// have no usable distance to 214 and must be rejected.
INSTANTIATE_TEST_SUITE_P(
    Depths, PixelTolerance,
    ::testing::Values(
        PixelCase{"8-bit same", 8, 214, true, true},
        PixelCase{"8-bit one level up", 8, 215, true, false},
        PixelCase{"8-bit one level down", 8, 213, true, false},
        PixelCase{"8-bit two levels", 8, 216, false, false},
        PixelCase{"16-bit one level", 16, 213, true, false},
        PixelCase{"16-bit two levels", 16, 212, false, false},
        PixelCase{"float last bit", 32, FloatBits(std::nextafter(kGreen, 1e9f)), true, false},
        PixelCase{"float 9e-6 relative", 32, FloatBits(kGreen*(1.0f + 9e-6f)), true, false},
        PixelCase{"float 2e-5 relative", 32, FloatBits(kGreen*(1.0f + 2e-5f)), false, false},
        PixelCase{"float NaN", 32, FloatBits(std::numeric_limits<float>::quiet_NaN()), false,
                  false},
        PixelCase{"float infinity", 32, FloatBits(std::numeric_limits<float>::infinity()), false,
                  false}),
    [](const ::testing::TestParamInfo<PixelCase>& param_info) {
      // Test names may not hold spaces or hyphens, so "8-bit same" becomes "8_bit_same". Names
      // must stay distinct after this replacement.
      std::string name = param_info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
          ch = '_';
        }
      }
      return name;
    });

// Channel 0 has unequal bits but equal numbers, and counts as a difference of 0. Channel 1 is a
// NaN with the same bits in both runs, which must pass although a NaN never equals itself as a
// float.
TEST(FrameCompare, FloatSignedZerosAndEqualNaNsAgree) {
  CheckRecord linux_run;
  linux_run.frames.push_back({"z", 0, 32, 1, 1, {FloatBits(0.0f), FloatBits(std::nanf("")), 0, 0}});
  CheckRecord windows_run = linux_run;
  windows_run.frames[0].channels[0] = FloatBits(-0.0f);
  EXPECT_TRUE(CompareRecords(linux_run, windows_run).Agree());
}

TEST(FrameCompare, ResultCodeSizeAndOrderMustMatchExactly) {
  CheckRecord linux_run;
  linux_run.frames.push_back(CoordinateFrame(8, 0));
  linux_run.frames.push_back(CoordinateFrame(16, 0));

  CheckRecord other_result = linux_run;
  other_result.frames[1].result = 517;
  CheckRecord other_size = linux_run;
  other_size.frames[0].width = 2;
  // Shrinks the data from 24 channels to 16, so that the frame is consistent in itself and only
  // differs from the Linux one.
  other_size.frames[0].channels.resize(2 * 2 * 4);
  CheckRecord swapped = linux_run;
  // Both frames keep their contents; only the names f8 and f16 now stand at the wrong positions.
  std::swap(swapped.frames[0], swapped.frames[1]);
  CheckRecord one_missing = linux_run;
  one_missing.frames.pop_back();

  for (const CheckRecord* windows_run : {&other_result, &other_size, &swapped, &one_missing}) {
    const Comparison result = CompareRecords(linux_run, *windows_run);
    EXPECT_FALSE(result.Agree()) << Describe(result);
  }
  // The result code is the only change in this record, so its message is the first one.
  EXPECT_NE(CompareRecords(linux_run, other_result).mismatches[0].find("517"), std::string::npos);
}

// A changed value, a missing key and an additional key must each be noticed, while the order of
// facts carries no meaning.
TEST(FrameCompare, FactsMustMatchExactlyBothWays) {
  CheckRecord linux_run;
  linux_run.facts = {{"pipl", "0100"}, {"global_setup", "0 786944"}};
  CheckRecord changed = linux_run;
  changed.facts[1].value = "0 786945";
  CheckRecord missing = linux_run;
  missing.facts.pop_back();
  CheckRecord extra = linux_run;
  extra.facts.push_back({"about", "x"});
  CheckRecord reordered = linux_run;
  std::swap(reordered.facts[0], reordered.facts[1]);

  EXPECT_FALSE(CompareRecords(linux_run, changed).Agree());
  EXPECT_FALSE(CompareRecords(linux_run, missing).Agree());
  EXPECT_FALSE(CompareRecords(linux_run, extra).Agree());
  EXPECT_TRUE(CompareRecords(linux_run, reordered).Identical());
}

TEST(FrameCompare, DescriptionSaysWhichDepthWasTolerated) {
  CheckRecord linux_run;
  linux_run.frames.push_back(CoordinateFrame(32, 0));
  CheckRecord windows_run = linux_run;
  uint32_t& bits = windows_run.frames[0].channels[5];
  // Channel 5 is red of pixel (1, 0) and holds 2. The next float up differs by about 1.2e-7
  // relative, well within tolerance.
  bits = FloatBits(std::nextafter(std::bit_cast<float>(bits), 1e9f));

  const std::string text = Describe(CompareRecords(linux_run, windows_run));
  EXPECT_NE(text.find("within tolerance"), std::string::npos) << text;
  EXPECT_NE(text.find("frame f32: 1 channels"), std::string::npos) << text;
  EXPECT_NE(text.find("float"), std::string::npos) << text;
  EXPECT_NE(Describe(CompareRecords(linux_run, linux_run)).find("equal"), std::string::npos);
}

TEST(CheckRecordFile, RoundTripsEveryDepthExactly) {
  CheckRecord record;
  // The value holds spaces and a backslash followed by r, two characters, which must come back
  // unchanged.
  record.facts = {{"about", "Ketterfold 1.8.4\\rQX Plinket"}, {"pipl", "0100 0000"}};
  // Base 240 makes the largest channel 240 + 2 + 10 + 3 = 255, the top of the 8-bit range.
  record.frames.push_back(CoordinateFrame(8, 240));
  // The values run from 32760 to 32775 and so cross 0x8000, where the top bit of 16 becomes set.
  record.frames.push_back(CoordinateFrame(16, 32760));
  FrameRecord floats = CoordinateFrame(32, 0);
  floats.channels[1] = FloatBits(-1.5e-30f);
  floats.channels[2] = FloatBits(std::numeric_limits<float>::quiet_NaN());
  floats.result = 517;
  record.frames.push_back(floats);
  // A frame without pixels must keep its name and result code too.
  record.frames.push_back({"empty", 516, 8, 0, 0, {}});

  std::stringstream file;
  WriteCheckRecord(file, record);
  const CheckRecord back = ReadCheckRecord(file);

  ASSERT_EQ(back.facts.size(), 2u);
  EXPECT_EQ(back.facts[0].value, record.facts[0].value);
  EXPECT_EQ(back.facts[1].value, record.facts[1].value);
  ASSERT_EQ(back.frames.size(), record.frames.size());
  for (std::size_t i = 0; i < record.frames.size(); ++i) {
    EXPECT_EQ(back.frames[i].name, record.frames[i].name);
    EXPECT_EQ(back.frames[i].result, record.frames[i].result);
    EXPECT_EQ(back.frames[i].depth, record.frames[i].depth);
    EXPECT_EQ(back.frames[i].width, record.frames[i].width);
    // Channels are compared as integers, so the NaN is checked bit for bit.
    EXPECT_EQ(back.frames[i].channels, record.frames[i].channels);
  }
}

TEST(CheckRecordFile, RejectsDamagedFiles) {
  // The first text lacks the opening line that the others share; each of those then breaks in one
  // way of its own.
  const char* damaged[] = {
      "not a record\n",
      "plinket-check 1\nframe a 0 8 1 2\n00 01 02 03\n",         // second row missing
      "plinket-check 1\nframe a 0 8 1 1\n00 01 02\n",            // row too short
      "plinket-check 1\nframe a 0 8 1 1\n00 01 02 0g\n",         // not hexadecimal
      "plinket-check 1\nframe a 0 16 1 1\n0000 0001 0002 03\n",  // wrong width for 16 bits
      "plinket-check 1\nframe a 0 12 1 1\n00 01 02 03\n",        // no such depth
      "plinket-check 1\nsomething else\n",
  };
  for (const char* text : damaged) {
    std::istringstream in(text);
    EXPECT_THROW(ReadCheckRecord(in), std::runtime_error) << text;
  }
}

}  // namespace
}  // namespace wincheck
