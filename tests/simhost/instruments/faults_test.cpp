// Faults a test arms on the host: absent suites, the k-th call of a service or of any service
// failing with a chosen code, and failing world allocation. Later tests fail each host call of
// a render in turn on these.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simhost/instruments/instrumented_host.h"

namespace {

const PF_WorldSuite2* AcquireWorldSuite(simhost::Call& c) {
  const void* suite = nullptr;
  c.in_data.pica_basicP->AcquireSuite(kPFWorldSuite, kPFWorldSuiteVersion2, &suite);
  return static_cast<const PF_WorldSuite2*>(suite);
}

TEST(FaultsTest, AnAbsentSuiteIsNotFoundAndNothingIsHeld) {
  simhost::InstrumentedHost host;
  host.faults().MakeSuiteAbsent(kPFWorldSuite, 2);
  auto call = host.NewCall(PF_Cmd_RENDER);
  host.Run(*call, [](simhost::Call& c) {
    const void* suite = &c;
    EXPECT_NE(c.in_data.pica_basicP->AcquireSuite(kPFWorldSuite, 2, &suite), kSPNoError);
    EXPECT_EQ(suite, nullptr);
    return PF_Err_NONE;
  });
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  host.faults().MakeSuitePresent(kPFWorldSuite, 2);
  host.Run(*call, [](simhost::Call& c) {
    const void* suite = nullptr;
    EXPECT_EQ(c.in_data.pica_basicP->AcquireSuite(kPFWorldSuite, 2, &suite), kSPNoError);
    EXPECT_NE(suite, nullptr);
    c.in_data.pica_basicP->ReleaseSuite(kPFWorldSuite, 2);
    return PF_Err_NONE;
  });
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

TEST(FaultsTest, UnknownNamesAndVersionsAreNotFound) {
  simhost::InstrumentedHost host;
  auto call = host.NewCall(PF_Cmd_RENDER);
  host.Run(*call, [](simhost::Call& c) {
    const void* suite = nullptr;
    EXPECT_NE(c.in_data.pica_basicP->AcquireSuite(kPFWorldSuite, 1, &suite), kSPNoError);
    EXPECT_NE(c.in_data.pica_basicP->AcquireSuite("PF No Such Suite", 2, &suite), kSPNoError);
    EXPECT_EQ(suite, nullptr);
    return PF_Err_NONE;
  });
}

// progress reports 1..5 with the third cancelled: only the third answers the armed code, and it
// does so once.
TEST(FaultsTest, TheKthCallOfAServiceReturnsTheArmedCodeOnce) {
  struct Case {
    int k;
    PF_Err error;
  };
  const Case cases[] = {
      {1, PF_Interrupt_CANCEL}, {3, PF_Interrupt_CANCEL}, {5, PF_Err_OUT_OF_MEMORY}};
  for (const Case& c : cases) {
    simhost::InstrumentedHost host;
    host.faults().FailCall("progress", c.k, c.error);
    auto call = host.NewCall(PF_Cmd_RENDER);
    std::vector<PF_Err> results;
    host.Run(*call, [&](simhost::Call& running) {
      for (A_long i = 1; i <= 6; ++i) {
        results.push_back(running.in_data.inter.progress(running.in_data.effect_ref, i, 6));
      }
      return PF_Err_NONE;
    });
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(results[static_cast<std::size_t>(i - 1)], i == c.k ? c.error : PF_Err_NONE)
          << "k " << c.k << " call " << i;
    }
    const auto logged = host.log().Of("progress");
    ASSERT_EQ(logged.size(), 6u);
    EXPECT_EQ(logged[2].ints, (std::vector<int64_t>{3, 6}));
    EXPECT_EQ(logged[static_cast<std::size_t>(c.k - 1)].result, c.error);
  }
}

// k counts from the moment the fault is armed, so a test can arm it between two commands.
TEST(FaultsTest, KCountsFromArming) {
  simhost::InstrumentedHost host;
  auto call = host.NewCall(PF_Cmd_RENDER);
  const auto report = [&] {
    PF_Err err = PF_Err_NONE;
    host.Run(*call, [&](simhost::Call& c) {
      err = c.in_data.inter.progress(c.in_data.effect_ref, 0, 1);
      return PF_Err_NONE;
    });
    return err;
  };
  EXPECT_EQ(report(), PF_Err_NONE);
  EXPECT_EQ(report(), PF_Err_NONE);
  host.faults().FailCall("progress", 1, PF_Interrupt_CANCEL);
  EXPECT_EQ(report(), PF_Interrupt_CANCEL);
  EXPECT_EQ(report(), PF_Err_NONE);
}

// Failing "any" call walks across services, the way a test fails each host call of a command in
// turn; an injected error skips the service's work.
TEST(FaultsTest, TheKthHostCallOfAnyServiceFails) {
  const std::vector<std::string> services = {"AcquireSuite", "PF_NewWorld", "fill",
                                             "PF_DisposeWorld", "ReleaseSuite"};
  for (int k = 1; k <= static_cast<int>(services.size()); ++k) {
    simhost::InstrumentedHost host;
    host.faults().FailAnyCall(k, PF_Err_INTERNAL_STRUCT_DAMAGED);
    auto call = host.NewCall(PF_Cmd_RENDER);
    host.Run(*call, [](simhost::Call& c) {
      const void* suite = nullptr;
      if (c.in_data.pica_basicP->AcquireSuite(kPFWorldSuite, 2, &suite) != kSPNoError) {
        return PF_Err_NONE;
      }
      const auto* worlds = static_cast<const PF_WorldSuite2*>(suite);
      PF_EffectWorld world{};
      if (worlds->PF_NewWorld(c.in_data.effect_ref, 2, 2, 0, PF_PixelFormat_ARGB32, &world) ==
          PF_Err_NONE) {
        c.in_data.utils->fill(c.in_data.effect_ref, nullptr, nullptr, &world);
        worlds->PF_DisposeWorld(c.in_data.effect_ref, &world);
      }
      c.in_data.pica_basicP->ReleaseSuite(kPFWorldSuite, 2);
      return PF_Err_NONE;
    });
    const auto entries = host.log().Entries();
    int failed = 0;
    for (const auto& entry : entries) {
      if (entry.result == PF_Err_INTERNAL_STRUCT_DAMAGED) {
        ++failed;
        EXPECT_EQ(entry.service, services[static_cast<std::size_t>(k - 1)]);
      }
    }
    EXPECT_EQ(failed, 1) << k;
    // Given-back services still take their thing back when they report an injected error.
    EXPECT_TRUE(host.ledger().Balanced()) << k << "\n" << host.ledger().Report();
  }
}

TEST(FaultsTest, FailedWorldAllocationMakesNoWorld) {
  simhost::InstrumentedHost host;
  host.faults().FailWorldAllocation(2);
  auto call = host.NewCall(PF_Cmd_RENDER);
  host.Run(*call, [](simhost::Call& c) {
    const auto* worlds = AcquireWorldSuite(c);
    PF_EffectWorld first{};
    PF_EffectWorld second{};
    EXPECT_EQ(worlds->PF_NewWorld(c.in_data.effect_ref, 2, 2, 0, PF_PixelFormat_ARGB32, &first),
              PF_Err_NONE);
    EXPECT_EQ(worlds->PF_NewWorld(c.in_data.effect_ref, 2, 2, 0, PF_PixelFormat_ARGB32, &second),
              PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(second.data, nullptr);
    worlds->PF_DisposeWorld(c.in_data.effect_ref, &first);
    c.in_data.pica_basicP->ReleaseSuite(kPFWorldSuite, 2);
    return PF_Err_NONE;
  });
  EXPECT_EQ(host.ledger().WorldsCreated(), 1);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

}  // namespace
