// The times of a farm log's records: UTC to the millisecond, also before 1970.
#include "renderer/base/utc_time.h"

#include <gtest/gtest.h>

namespace plinket {
namespace {

TEST(UtcTime, IsoTextInUtcToTheMillisecond) {
  using std::chrono::milliseconds;
  const std::chrono::system_clock::time_point epoch;
  EXPECT_EQ(UtcTimeText(epoch + milliseconds(1714558272345)), "2024-05-01T10:11:12.345Z");
  EXPECT_EQ(UtcTimeText(epoch), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(UtcTimeText(epoch - milliseconds(1)), "1969-12-31T23:59:59.999Z");
}

}  // namespace
}  // namespace plinket
