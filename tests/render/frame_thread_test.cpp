// Determinism under threads: the host's pixel iterator on one thread and on all cores gives the
// same frame, and frames rendered at once on different threads of one host equal the same
// frames rendered one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "support/frame_host.h"

namespace {

using simhost::RenderPath;
using testing_support::DepthName;
using testing_support::FrameHost;
using testing_support::kAllDepths;
using testing_support::PixelBytes;

// The floor of 2 matters because hardware_concurrency() may return 0 when the count is unknown,
// and 1 on a single core. Without it the second render could run on one thread like the first, and
// the comparison would prove nothing.
int AllCores() {
  return std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
}

TEST(FrameThreadTest, OneThreadAndAllCoresGiveIdenticalFramesAtEveryDepth) {
  for (PF_PixelFormat format : kAllDepths) {
    for (RenderPath path : {RenderPath::kClassic, RenderPath::kSmart}) {
      for (PF_Quality quality : {PF_Quality_LO, PF_Quality_HI}) {
        SCOPED_TRACE(std::string(DepthName(format)) + (path == RenderPath::kSmart ? " smart" : "") +
                     " quality " + std::to_string(quality));
        FrameHost frame(48, 36);
        simhost::RenderRequest request = frame.Request(format, path);
        request.quality = quality;
        // Host, layer and request stay the same for both renders; only the iterator's thread count
        // changes in between, so a difference in the bytes can come from nothing else.
        frame.host().settings().iterator_threads = 1;
        const simhost::RenderResult one = frame.Render(request);
        frame.host().settings().iterator_threads = AllCores();
        const simhost::RenderResult all = frame.Render(request);
        ASSERT_EQ(one.err, PF_Err_NONE);
        ASSERT_EQ(all.err, PF_Err_NONE);
        EXPECT_EQ(PixelBytes(*all.output), PixelBytes(*one.output));
      }
    }
  }
}

TEST(FrameThreadTest, FramesRenderedAtOnceEqualTheSameFramesRenderedOneByOne) {
  FrameHost frame(40, 30);
  frame.host().Detach();
  std::vector<simhost::RenderRequest> requests;
  // Twelve frames pair three depths with four path and quality choices, each pairing once, since 3
  // and 4 share no factor. For example, i = 7 is time 297 at depth index 1, smart, low quality.
  for (A_long time = 290; time < 302; ++time) {
    const std::size_t i = requests.size();
    simhost::RenderRequest request =
        frame.Request(kAllDepths[i % 3], i % 2 == 0 ? RenderPath::kClassic : RenderPath::kSmart);
    request.time = time;
    request.quality = i % 4 < 2 ? PF_Quality_HI : PF_Quality_LO;
    requests.push_back(request);
  }

  std::vector<std::string> one_by_one;
  for (const simhost::RenderRequest& request : requests) {
    const simhost::RenderResult result = frame.Render(request);
    ASSERT_EQ(result.err, PF_Err_NONE);
    one_by_one.push_back(PixelBytes(*result.output));
  }

  // Both result vectors get their full size before a thread starts. Each thread then writes only
  // its own element, so no lock is needed and nothing reallocates under a running thread.
  std::vector<std::string> at_once(requests.size());
  std::vector<PF_Err> errors(requests.size(), PF_Err_NONE);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    // The index is captured by value because the loop goes on changing i while the thread runs.
    // The vectors and the host are captured by reference and outlive the threads, which are joined
    // below.
    threads.emplace_back([&, i] {
      const simhost::RenderResult result = frame.Render(requests[i]);
      errors[i] = result.err;
      at_once[i] = PixelBytes(*result.output);
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  // Results are compared only after every join, in request order, so a mismatch names its frame
  // whatever order the threads finished in.
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(errors[i], PF_Err_NONE) << i;
    EXPECT_EQ(at_once[i], one_by_one[i]) << "frame at time " << *requests[i].time;
  }
  EXPECT_TRUE(frame.host().ledger().Balanced()) << frame.host().ledger().Report();
}

}  // namespace
