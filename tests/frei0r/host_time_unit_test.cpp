// The unit of the time each host hands to f0r_update.
#include "frei0r/host_time_unit.h"

#include <gtest/gtest.h>

namespace plinket_frei0r {
namespace {

// Checks that the unit follows the file name at the end of the path: ffmpeg itself and
// libavfilter.so with a version suffix give 0.001, while ffmpeg-wrapper, an empty path and a null
// argument give 1.
TEST(Frei0rHostTimeUnit, OnlyFfmpegsFilterCountsMilliseconds) {
  EXPECT_EQ(SecondsPerHostUnitOf("/usr/lib/x86_64-linux-gnu/libavfilter.so.8"), 0.001);
  EXPECT_EQ(SecondsPerHostUnitOf("/opt/ffmpeg/bin/ffmpeg"), 0.001);
  EXPECT_EQ(SecondsPerHostUnitOf("/usr/lib/x86_64-linux-gnu/gstreamer-1.0/libgstfrei0r.so"), 1);
  EXPECT_EQ(SecondsPerHostUnitOf("/usr/lib/x86_64-linux-gnu/mlt-7/libmltfrei0r.so"), 1);
  EXPECT_EQ(SecondsPerHostUnitOf("/usr/bin/ffmpeg-wrapper"), 1);
  EXPECT_EQ(SecondsPerHostUnitOf(""), 1);
  EXPECT_EQ(SecondsPerHostUnit(nullptr), 1);
}

}  // namespace
}  // namespace plinket_frei0r
