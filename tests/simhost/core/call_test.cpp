// Recognising an effect reference: a live call by its value, and anything else refused without
// being read, however much it looks like a call.
#include "simhost/core/call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "simhost/instruments/instrumented_host.h"
#include "simhost/suites/smart_checkouts.h"

namespace {

TEST(CallLookup, ALiveCallIsFoundByItsReferenceAndAnEndedOneIsNot) {
  simhost::InstrumentedHost host;
  auto call = host.NewCall(PF_Cmd_RENDER);
  auto other = host.NewCall(PF_Cmd_RENDER);
  const PF_ProgPtr ref = call->effect_ref();
  EXPECT_EQ(simhost::Call::FromEffectRef(other->effect_ref()), other.get());
  EXPECT_EQ(simhost::Call::FromEffectRef(ref), call.get());
  // Looked up last, so the lookup would still have it at hand.
  call.reset();
  EXPECT_EQ(simhost::Call::FromEffectRef(ref), nullptr);
  EXPECT_EQ(simhost::Call::FromEffectRef(nullptr), nullptr);
}

// Memory that holds, at every 8-byte step, the word a call's record used to be known by (and
// the bytes of a real call's record, copied) is still no call.
TEST(CallLookup, ForeignMemoryThatLooksLikeACallIsRefused) {
  simhost::InstrumentedHost host;
  auto call = host.NewCall(PF_Cmd_RENDER);
  std::vector<std::uint64_t> words(sizeof(simhost::Call) / 8 + 1, 0x43414c4c504c4b54u);
  EXPECT_EQ(simhost::Call::FromEffectRef(reinterpret_cast<PF_ProgPtr>(words.data())), nullptr);
  std::vector<unsigned char> copy(sizeof(simhost::Call));
  std::memcpy(copy.data(), static_cast<const void*>(call.get()), copy.size());
  EXPECT_EQ(simhost::Call::FromEffectRef(reinterpret_cast<PF_ProgPtr>(copy.data())), nullptr);
}

// A thread that found a call keeps finding it, and stops the moment another thread ends it.
TEST(CallLookupThreadTest, ACallEndedOnAnotherThreadIsRefused) {
  simhost::InstrumentedHost host;
  auto call = host.NewCall(PF_Cmd_RENDER);
  const PF_ProgPtr ref = call->effect_ref();
  std::atomic<int> step{0};
  simhost::Call* before = nullptr;
  simhost::Call* after = reinterpret_cast<simhost::Call*>(1);
  std::thread sampler([&] {
    before = simhost::Call::FromEffectRef(ref);
    step.store(1);
    while (step.load() != 2) {
      std::this_thread::yield();
    }
    after = simhost::Call::FromEffectRef(ref);
  });
  while (step.load() != 1) {
    std::this_thread::yield();
  }
  simhost::Call* const live = call.get();
  call.reset();
  step.store(2);
  sampler.join();
  EXPECT_EQ(before, live);
  EXPECT_EQ(after, nullptr);
}

TEST(CallLookup, ManyCallsAtOnceAreEachFound) {
  simhost::InstrumentedHost host;
  std::vector<std::unique_ptr<simhost::Call>> calls;
  for (int i = 0; i < 40; ++i) {
    calls.push_back(host.NewCall(PF_Cmd_RENDER));
  }
  for (const auto& call : calls) {
    EXPECT_EQ(simhost::Call::FromEffectRef(call->effect_ref()), call.get());
  }
}

}  // namespace
