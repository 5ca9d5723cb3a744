// The frames a run renders and writes at once, by the frames' size against a budget of memory,
// in worked numbers of a gibibyte's budget.
#include "renderer/run/frames_in_flight.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace plinket {
namespace {

constexpr std::size_t kGibibyte = std::size_t{1} << 30;

TEST(FramesInFlight, LargeFramesAreFewAtOnceAndTheWritesTakeWhatTheBudgetLeaves) {
  struct Case {
    const char* name;
    std::size_t frame_bytes;
    int cores_cap;
    std::int64_t frames;
    bool strips;
    int rendering;
    int writing;
  };
  const Case cases[] = {
      // 1920 x 1080 x 4 bytes: 129 in the budget, the cores' 7 of each.
      {"1080p", 1920 * 1080 * 4, 7, 100, false, 7, 7},
      // A farm task's two cores, and a run of one frame.
      {"1080p on two cores", 1920 * 1080 * 4, 2, 100, false, 2, 2},
      {"one frame", 1920 * 1080 * 4, 7, 1, false, 1, 1},
      // 3840 x 2160 x 4: 32 in the budget, 8 for rendering, as many as the cores for writing.
      {"4K", 3840 * 2160 * 4, 7, 100, true, 7, 7},
      // 7680 x 4320 x 4: 8 in the budget; 2 render (4), the layer's frame, 3 left to write in, 2
      // for a writer in strips.
      {"8K to PNG", std::size_t{7680} * 4320 * 4, 7, 100, false, 2, 3},
      {"8K to EXR", std::size_t{7680} * 4320 * 4, 7, 100, true, 2, 2},
      // 7680 x 4320 x 16: 2 in the budget, one of each all the same.
      {"8K float", std::size_t{7680} * 4320 * 16, 7, 100, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FramesInFlight chosen =
        ChooseFramesInFlight(c.frame_bytes, c.cores_cap, c.frames, c.strips, kGibibyte);
    EXPECT_EQ(chosen.rendering, c.rendering);
    EXPECT_EQ(chosen.writing, c.writing);
  }
}

TEST(FramesInFlight, TheBudgetIsAGibibyteOrAQuarterOfTheMemory) {
  EXPECT_GT(FrameMemoryBudget(), 0u);
  EXPECT_LE(FrameMemoryBudget(), kGibibyte);
}

}  // namespace
}  // namespace plinket
