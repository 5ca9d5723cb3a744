// The frame rate a file states, read from the attributes as the image library gives them, and
// written into a frame where its format has a place for one or its input stated one.
#include "renderer/image_io/file_frame_rate.h"

#include <gtest/gtest.h>

namespace plinket {
namespace {

// The rate goes in as two ints under one attribute. The library copies them by the given type, so
// the local array may end with this function.
OIIO::ImageSpec WithRatio(int frames, int seconds) {
  OIIO::ImageSpec header(4, 4, 3, OIIO::TypeDesc::HALF);
  const int ratio[2] = {frames, seconds};
  header.attribute("FramesPerSecond", OIIO::TypeRational, ratio);
  return header;
}

// The rate goes in as a single float, so 23.976f is only near 24000/1001 (about 23.97602), and the
// reader has to find the fraction from the rounded decimal.
OIIO::ImageSpec With(const char* name, float value) {
  OIIO::ImageSpec header(4, 4, 3, OIIO::TypeDesc::UINT16);
  header.attribute(name, value);
  return header;
}

// Ratio, text and decimal must all come out as one fraction in lowest terms: 50/2 as 25/1, 12.5 as
// 25/2, 29.97 as 30000/1001. A stated zero (0/1 or 0.0) counts as no rate, just like a missing
// attribute.
TEST(FileFrameRate, IsTheRatioOrTheDecimalTheFileStates) {
  OIIO::ImageSpec text(4, 4, 3, OIIO::TypeDesc::UINT8);
  text.attribute("FramesPerSecond", "25/1");
  const struct {
    const char* name;
    OIIO::ImageSpec header;
    std::optional<FrameRate> rate;
  } kCases[] = {
      {"an EXR's 24/1", WithRatio(24, 1), FrameRate{24, 1}},
      {"an EXR's 24000/1001", WithRatio(24000, 1001), FrameRate{24000, 1001}},
      {"a ratio not in lowest terms", WithRatio(50, 2), FrameRate{25, 1}},
      {"a ratio of no rate", WithRatio(0, 1), std::nullopt},
      {"a PNG's text", text, FrameRate{25, 1}},
      {"a DPX's 23.976", With("dpx:FrameRate", 23.976f), FrameRate{24000, 1001}},
      {"a DPX's 29.97 of the signal", With("dpx:TemporalFrameRate", 29.97f),
       FrameRate{30000, 1001}},
      {"a DPX's 12.5", With("dpx:FrameRate", 12.5f), FrameRate{25, 2}},
      {"a DPX's unset rate", With("dpx:FrameRate", 0.0f), std::nullopt},
      {"none", OIIO::ImageSpec(4, 4, 3, OIIO::TypeDesc::UINT8), std::nullopt},
  };
  for (const auto& c : kCases) {
    const std::optional<FrameRate> rate = FileFrameRate(c.header);
    // Once this holds, a rate that was read means the case expects one too, so c.rate can be
    // dereferenced below.
    ASSERT_EQ(rate.has_value(), c.rate.has_value()) << c.name;
    if (rate) {
      EXPECT_EQ(rate->time_scale, c.rate->time_scale) << c.name;
      EXPECT_EQ(rate->time_step, c.rate->time_step) << c.name;
    }
  }
}

// The format name decides what is added to an empty header: a rational for openexr, a float for
// dpx, nothing for png. A rate attribute already in the header is brought up to date as well, even
// for png.
TEST(FileFrameRate, AFrameStatesTheRateItWasRenderedAt) {
  const FrameRate ntsc{30000, 1001};
  OIIO::ImageSpec exr(4, 4, 3, OIIO::TypeDesc::HALF);
  StateFrameRate(exr, "openexr", ntsc);
  const OIIO::ParamValue* ratio = exr.find_attribute("FramesPerSecond");
  ASSERT_NE(ratio, nullptr);
  // Stops the test unless the attribute is a pair of ints, because the casts below read two ints
  // from its raw data.
  ASSERT_EQ(ratio->type(), OIIO::TypeRational);
  EXPECT_EQ(static_cast<const int*>(ratio->data())[0], 30000);
  EXPECT_EQ(static_cast<const int*>(ratio->data())[1], 1001);

  OIIO::ImageSpec dpx(4, 4, 3, OIIO::TypeDesc::UINT16);
  StateFrameRate(dpx, "dpx", FrameRate{24, 1});
  // A missing attribute would read as the default 0, so 24 also shows that it was written.
  EXPECT_EQ(dpx.get_float_attribute("dpx:FrameRate"), 24.0f);
  // The signal's rate is not added to a header that came without one.
  EXPECT_EQ(dpx.find_attribute("dpx:TemporalFrameRate"), nullptr);
  // A stale rate the input's attributes brought along is overwritten.
  OIIO::ImageSpec signal = With("dpx:TemporalFrameRate", 25.0f);
  StateFrameRate(signal, "dpx", FrameRate{24, 1});
  EXPECT_EQ(signal.get_float_attribute("dpx:TemporalFrameRate"), 24.0f);
  OIIO::ImageSpec kept = WithRatio(24, 1);
  // The header already carries 24/1 from its input, so the rate is replaced here, though the same
  // call on the empty png header below adds nothing.
  StateFrameRate(kept, "png", FrameRate{30, 1});
  EXPECT_EQ(FileFrameRate(kept)->time_scale, 30u);
  // A format without a place for it gets none.
  OIIO::ImageSpec png(4, 4, 3, OIIO::TypeDesc::UINT8);
  StateFrameRate(png, "png", FrameRate{30, 1});
  // A new header has no extra attributes, so a count of 0 rules out a rate under any name.
  EXPECT_EQ(png.extra_attribs.size(), 0u);
}

}  // namespace
}  // namespace plinket
