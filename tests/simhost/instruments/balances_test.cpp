// The host's ledger as the effect's calls move it: suites, worlds and parameter checkouts given
// back balance to zero, and each kind of misuse is recorded as a violation that names it.
#include <gtest/gtest.h>

#include <string>

#include "simhost/instruments/instrumented_host.h"
#include "simhost/suites/world_suite.h"

namespace {

// Looks for the text anywhere in the full report, so a case can give just a fragment, and further
// lines in the same report do not make it fail.
bool Mentions(const simhost::Ledger& ledger, const std::string& what) {
  return ledger.Report().find(what) != std::string::npos;
}

TEST(LedgerTest, SuitesWorldsAndCheckoutsGivenBackBalance) {
  simhost::InstrumentedHost host;
  // The checkout below asks for index 1, so the host must hold a parameter there; an index it does
  // not hold is answered with PF_Err_INVALID_INDEX.
  host.params().Add(PF_ParamDef{});
  auto call = host.NewCall(PF_Cmd_RENDER);
  // The lambda stands in for the effect. It captures the host by reference so that the ledger can
  // be read while the call is still running.
  host.Run(*call, [&](simhost::Call& c) {
    const void* suite = nullptr;
    EXPECT_EQ(c.in_data.pica_basicP->AcquireSuite(kPFWorldSuite, 2, &suite), kSPNoError);
    const auto* worlds = static_cast<const PF_WorldSuite2*>(suite);
    PF_EffectWorld world{};
    EXPECT_EQ(worlds->PF_NewWorld(c.in_data.effect_ref, 3, 3, 1, PF_PixelFormat_ARGB32, &world),
              PF_Err_NONE);
    PF_ParamDef param{};
    EXPECT_EQ(c.in_data.inter.checkout_param(c.in_data.effect_ref, 1, 0, 1, 30, &param),
              PF_Err_NONE);
    // Here a suite, a world and a checkout are all still held. Without this check, a ledger that
    // always called itself balanced would pass the test.
    EXPECT_FALSE(host.ledger().Balanced());
    EXPECT_EQ(c.in_data.inter.checkin_param(c.in_data.effect_ref, &param), PF_Err_NONE);
    EXPECT_EQ(worlds->PF_DisposeWorld(c.in_data.effect_ref, &world), PF_Err_NONE);
    // The suite goes back last because its table is what disposes of the world.
    EXPECT_EQ(c.in_data.pica_basicP->ReleaseSuite(kPFWorldSuite, 2), kSPNoError);
    return PF_Err_NONE;
  });
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  // These are running totals, not what is held now: the suite was released and its acquired count
  // is still 1.
  EXPECT_EQ(host.ledger().Suite({kPFWorldSuite, 2}).acquired, 1);
  EXPECT_EQ(host.ledger().WorldsCreated(), 1);
  EXPECT_EQ(host.ledger().ParamsCheckedOut(), 1);
}

TEST(LedgerTest, EachMisuseIsAViolationThatNamesIt) {
  struct Case {
    const char* expected;
    // A plain function pointer, so each lambda captures nothing and reaches the host through the
    // Call alone.
    PF_Err (*misuse)(simhost::Call&);
  };
  // clang-format off
  const Case cases[] = {
      {"double release of suite PF World Suite v2", [](simhost::Call& c) -> PF_Err { const void* suite = nullptr; c.in_data.pica_basicP->AcquireSuite(kPFWorldSuite, 2, &suite); c.in_data.pica_basicP->ReleaseSuite(kPFWorldSuite, 2); return c.in_data.pica_basicP->ReleaseSuite(kPFWorldSuite, 2); }},
      {"release of suite PF World Suite v3, never acquired", [](simhost::Call& c) -> PF_Err { return c.in_data.pica_basicP->ReleaseSuite(kPFWorldSuite, 3); }},
      {"suite PF World Suite v2 acquired 1 time(s) more than released", [](simhost::Call& c) -> PF_Err { const void* suite = nullptr; return c.in_data.pica_basicP->AcquireSuite(kPFWorldSuite, 2, &suite); }},
      {"dispose of a world never made", [](simhost::Call& c) -> PF_Err { PF_EffectWorld stranger{}; return simhost::WorldSuite2()->PF_DisposeWorld(c.in_data.effect_ref, &stranger); }},
      {"world 3x4 made and never disposed", [](simhost::Call& c) -> PF_Err { PF_EffectWorld world{}; return simhost::WorldSuite2()->PF_NewWorld(c.in_data.effect_ref, 3, 4, 0, PF_PixelFormat_ARGB64, &world); }},
      {"check-in of a parameter never checked out", [](simhost::Call& c) -> PF_Err { PF_ParamDef param{}; return c.in_data.inter.checkin_param(c.in_data.effect_ref, &param); }},
      {"parameter 1 checked out and never checked in", [](simhost::Call& c) -> PF_Err { PF_ParamDef param{}; return c.in_data.inter.checkout_param(c.in_data.effect_ref, 1, 0, 1, 30, &param); }},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each case gets its own host, since a violation left by one case could otherwise satisfy or
    // spoil the next.
    simhost::InstrumentedHost host;
    host.params().Add(PF_ParamDef{});
    auto call = host.NewCall(PF_Cmd_RENDER);
    // What the misuse returns is ignored; the ledger alone decides the case.
    host.Run(*call, c.misuse);
    // This must hold for too many returns as well as too few. After the double release nothing is
    // held, with one acquire against two releases, yet the ledger may not count as balanced.
    EXPECT_FALSE(host.ledger().Balanced()) << c.expected;
    EXPECT_TRUE(Mentions(host.ledger(), c.expected)) << c.expected << "\n"
                                                     << host.ledger().Report();
  }
}

// The effect checks a parameter back in whatever its checkout returned; after a failed checkout
// that is no misuse.
TEST(LedgerTest, CheckinAfterAFailedCheckoutIsAccepted) {
  simhost::InstrumentedHost host;
  auto call = host.NewCall(PF_Cmd_RENDER);
  host.Run(*call, [](simhost::Call& c) {
    PF_ParamDef param{};
    // No parameter was added to this host, so index 9 is out of range and nothing is checked out.
    EXPECT_EQ(c.in_data.inter.checkout_param(c.in_data.effect_ref, 9, 0, 1, 30, &param),
              PF_Err_INVALID_INDEX);
    // The same check-in with no checkout attempted before it is one of the violations in the test
    // above; the failed attempt makes the difference.
    EXPECT_EQ(c.in_data.inter.checkin_param(c.in_data.effect_ref, &param), PF_Err_NONE);
    return PF_Err_NONE;
  });
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

}  // namespace
