// The host's clock for frei0r times, as worked numbers.
#include "frei0r/frame_clock.h"

#include <gtest/gtest.h>

namespace plinket_frei0r {
namespace {

TEST(Frei0rFrameClock, RatesBecomeTheRenderersClocks) {
  struct Case {
    double rate;
    std::uint32_t scale;
    std::int32_t step;
  };
  for (const Case& c : {Case{30, 30, 1}, Case{25, 25, 1}, Case{29.97, 30000, 1001},
                        Case{23.976, 24000, 1001}, Case{59.94, 60000, 1001}, Case{12.5, 25, 2},
                        Case{0.2997 * 100, 30000, 1001}, Case{24, 24, 1}}) {
    const FrameClock clock = ClockForRate(c.rate);
    EXPECT_EQ(clock.time_scale, c.scale) << c.rate;
    EXPECT_EQ(clock.time_step, c.step) << c.rate;
  }
}

TEST(Frei0rFrameClock, ATimeBecomesTheUnitItFallsIn) {
  const FrameClock thirty{30, 1};
  EXPECT_EQ(thirty.HostTime(0), 0);
  EXPECT_EQ(thirty.HostTime(7 / 30.0), 7);
  // Frame 7's time computed another way lands a hair early; it stays frame 7.
  EXPECT_EQ(thirty.HostTime(7 * 0.0333333333333333), 7);
  EXPECT_EQ(thirty.HostTime(7.9 / 30.0), 7);
  EXPECT_EQ(thirty.HostTime(-1 / 30.0), -1);
  const FrameClock ntsc{30000, 1001};
  EXPECT_EQ(ntsc.HostTime(100 * 1001 / 30000.0), 100100);
  EXPECT_EQ(ntsc.HostTime(1.0), 30000);
  EXPECT_EQ(thirty.HostTime(1e12), 2147483647);
  EXPECT_EQ(thirty.HostTime(-1e12), -2147483647 - 1);
}

}  // namespace
}  // namespace plinket_frei0r
