// The instruments attached to a host: one that watches calls is told every service call of a
// frame, before and after it is served, and nothing once detached; one that keeps balances only
// is told those and no call; an instrument is attached once.
#include "simhost/core/observers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "support/frame_host.h"

namespace {

class Counting : public simhost::HostObserver {
 public:
  explicit Counting(bool watches) : watches_(watches) {}
  bool WatchesCalls() const override { return watches_; }
  std::optional<PF_Err> Due(std::string_view) override {
    ++due;
    return std::nullopt;
  }
  void Served(const simhost::ServedCall& call) override {
    ++served;
    entry_points += call.service == "MainEntry" ? 1 : 0;
  }
  void SuiteAcquired(const simhost::SuiteKey&) override { ++balances; }
  void SuiteReleased(const simhost::SuiteKey&) override { ++balances; }
  void WorldCreated() override { ++balances; }
  void WorldDisposed() override { ++balances; }
  void ParamCheckedOut() override { ++balances; }
  void ParamCheckedIn() override { ++balances; }

  std::atomic<int> due{0};
  std::atomic<int> served{0};
  std::atomic<int> entry_points{0};
  std::atomic<int> balances{0};

 private:
  bool watches_;
};

TEST(ObserversTest, AWatcherIsToldEveryCallOfAFrameWhileAttachedAndNothingAfter) {
  for (const simhost::RenderPath path :
       {simhost::RenderPath::kClassic, simhost::RenderPath::kSmart}) {
    testing_support::FrameHost frame;
    frame.host().Detach();
    Counting watcher(true);
    frame.host().observers().Attach(watcher);
    ASSERT_EQ(frame.Render(PF_PixelFormat_ARGB32, path).err, PF_Err_NONE);
    // Every service call once before it is served and once after; the entry point's commands
    // only after.
    EXPECT_GT(watcher.due, 32 * 24) << "a sample for every pixel among them";
    EXPECT_EQ(watcher.served, watcher.due + watcher.entry_points);
    EXPECT_EQ(watcher.entry_points, path == simhost::RenderPath::kSmart ? 2 : 1);
    EXPECT_GT(watcher.balances, 0);

    frame.host().observers().Detach(watcher);
    const int due = watcher.due;
    const int served = watcher.served;
    const int balances = watcher.balances;
    ASSERT_EQ(frame.Render(PF_PixelFormat_ARGB32, path).err, PF_Err_NONE);
    EXPECT_EQ(watcher.due, due);
    EXPECT_EQ(watcher.served, served);
    EXPECT_EQ(watcher.balances, balances);
  }
}

TEST(ObserversTest, AnInstrumentOfBalancesIsToldNoCall) {
  testing_support::FrameHost frame;
  frame.host().Detach();
  Counting balances_only(false);
  frame.host().observers().Attach(balances_only);
  ASSERT_EQ(frame.Render(PF_PixelFormat_ARGB64).err, PF_Err_NONE);
  EXPECT_FALSE(frame.host().observers().watching_calls());
  EXPECT_EQ(balances_only.due, 0);
  EXPECT_EQ(balances_only.served, 0);
  // The suites, the field's world and the controls, each taken and given back.
  EXPECT_GT(balances_only.balances, 0);
  EXPECT_EQ(balances_only.balances % 2, 0);
  frame.host().observers().Detach(balances_only);
}

TEST(ObserversTest, AnInstrumentIsAttachedOnceAndOnlySoManyAtATime) {
  simhost::Observers observers;
  Counting first(true);
  observers.Attach(first);
  EXPECT_THROW(observers.Attach(first), std::logic_error);
  EXPECT_TRUE(observers.watching_calls());
  std::vector<std::unique_ptr<Counting>> more;
  for (std::size_t i = 1; i < simhost::Observers::kMaxAttached; ++i) {
    more.push_back(std::make_unique<Counting>(false));
    observers.Attach(*more.back());
  }
  Counting one_too_many(false);
  EXPECT_THROW(observers.Attach(one_too_many), std::logic_error);
  observers.Detach(first);
  EXPECT_FALSE(observers.watching_calls());
  EXPECT_TRUE(observers.any());
  observers.Attach(one_too_many);
}

}  // namespace
