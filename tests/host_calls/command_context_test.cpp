// The per-call context on the simulated host: suites acquired once and released at the end,
// the output's pixel format and its fallback, the depth dispatch's refusal of an unknown format,
// and the guard that turns what a command throws into its result.
#include "host_calls/command_context.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "entry/render_dispatch.h"
#include "host_calls/command_guard.h"
#include "host_calls/host_error.h"
#include "simhost/instruments/instrumented_host.h"
#include "support/alloc_probe.h"

namespace {

using Getter = std::function<const void*(SuiteCache&)>;

// Each row pairs the name and version a suite is registered under with the getter that must ask
// for exactly that pair. The getters return plain const void pointers, so suites of different
// types can be compared by address in one loop.
struct SuiteCase {
  const char* name;
  int32_t version;
  Getter get;
};

const SuiteCase kSuites[] = {
    {kPFWorldSuite, 2, [](SuiteCache& s) -> const void* { return s.World(); }},
    {kPFParamUtilsSuite, 2, [](SuiteCache& s) -> const void* { return s.ParamUtils(); }},
    {kPFColorParamSuite, 1, [](SuiteCache& s) -> const void* { return s.ColorParam(); }},
    {kPFSampling8Suite, 1, [](SuiteCache& s) -> const void* { return s.Sampling8(); }},
    {kPFSampling16Suite, 1, [](SuiteCache& s) -> const void* { return s.Sampling16(); }},
    {kPFSamplingFloatSuite, 1, [](SuiteCache& s) -> const void* { return s.SamplingFloat(); }},
    {kAEGPPFInterfaceSuite, 1, [](SuiteCache& s) -> const void* { return s.PFInterface(); }},
    {kAEGPLayerSuite, 5, [](SuiteCache& s) -> const void* { return s.Layer(); }},
    {kAEGPLightSuite, 1, [](SuiteCache& s) -> const void* { return s.Light(); }},
    {kAEGPStreamSuite, 4, [](SuiteCache& s) -> const void* { return s.Stream(); }},
    {kPFIterateFloatSuite, 1, [](SuiteCache& s) -> const void* { return s.IterateFloat(); }},
};

// A distinct stand-in table for every suite, so a getter that asks for the wrong suite returns
// the wrong address.
struct FakeSuites {
  // One byte per suite is enough because the tests only compare addresses and call nothing through
  // these pointers. The object must stay alive while commands run, as the host is given pointers
  // into it.
  char tables[std::size(kSuites)] = {};
  explicit FakeSuites(simhost::InstrumentedHost& host) {
    for (std::size_t i = 0; i < std::size(kSuites); ++i) {
      host.suites().Register(kSuites[i].name, kSuites[i].version, &tables[i]);
    }
  }
};

// The context receives pointers into call, so call must outlive it. A null output stands for a
// command without an output world.
CommandContext MakeContext(simhost::Call& call, PF_EffectWorld* output) {
  return CommandContext(&call.in_data, &call.out_data, call.params.data(), output);
}

TEST(SuiteCacheTest, EachGetterAcquiresItsSuiteOnceAndTheContextReleasesIt) {
  for (std::size_t i = 0; i < std::size(kSuites); ++i) {
    const SuiteCase& c = kSuites[i];
    // A fresh host per suite keeps the log and the ledger empty at the start, so the counts of one
    // below belong to this suite alone.
    simhost::InstrumentedHost host;
    FakeSuites fakes(host);
    auto call = host.NewCall(PF_Cmd_RENDER);
    host.Run(*call, [&](simhost::Call& running) {
      // The context is local to the command body, so its destructor gives the suite back before
      // Run returns and before the log is read.
      CommandContext context = MakeContext(running, nullptr);
      EXPECT_EQ(c.get(context.suites), &fakes.tables[i]) << c.name;
      // The second request must give the same table without a host call; the single AcquireSuite
      // entry checked below shows that it came from the cache.
      EXPECT_EQ(c.get(context.suites), &fakes.tables[i]) << c.name;
      EXPECT_EQ(host.ledger().SuitesHeld(), 1);
      return PF_Err_NONE;
    });
    const auto acquired = host.log().Of("AcquireSuite");
    ASSERT_EQ(acquired.size(), 1u) << c.name;
    EXPECT_EQ(acquired[0].text, c.name);
    EXPECT_EQ(acquired[0].ints, std::vector<int64_t>{c.version});
    const auto released = host.log().Of("ReleaseSuite");
    ASSERT_EQ(released.size(), 1u) << c.name;
    EXPECT_EQ(released[0].text, c.name);
    // The version is checked on the release as well as on the acquisition, so giving a suite back
    // under another version than it was taken with fails here.
    EXPECT_EQ(released[0].ints, std::vector<int64_t>{c.version});
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  }
}

TEST(SuiteCacheTest, AbsentSuiteThrows516AndTheOthersAreStillReleased) {
  simhost::InstrumentedHost host;
  FakeSuites fakes(host);
  host.faults().MakeSuiteAbsent(kAEGPLightSuite, 1);
  auto call = host.NewCall(PF_Cmd_RENDER);
  const PF_Err err = host.Run(*call, [&](simhost::Call& running) {
    // The guard sits inside Run and around the context, so unwinding destroys the context, and
    // releases its suites, before the exception becomes a result code.
    return RunGuarded([&] {
      CommandContext context = MakeContext(running, nullptr);
      context.suites.World();
      context.suites.Layer();
      // World and Layer are held by now and this third request throws, which is why two releases
      // are expected below and not three.
      context.suites.Light();
      ADD_FAILURE() << "an absent suite must throw";
      return PF_Err_NONE;
    });
  });
  EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(host.log().Count("ReleaseSuite"), 2u);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

// A failed acquisition is not remembered: the next request asks the host again.
TEST(SuiteCacheTest, FailedAcquireThrows516AndTheNextRequestAsksAgain) {
  simhost::InstrumentedHost host;
  host.faults().FailCall("AcquireSuite", 1, kSPSuiteNotFoundError);
  auto call = host.NewCall(PF_Cmd_RENDER);
  host.Run(*call, [&](simhost::Call& running) {
    CommandContext context = MakeContext(running, nullptr);
    EXPECT_THROW(context.suites.World(), HostError);
    EXPECT_NE(context.suites.World(), nullptr);
    return PF_Err_NONE;
  });
  // Two requests reached the host but one suite came back, so there is one release: the failed
  // attempt left nothing to return.
  EXPECT_EQ(host.log().Count("AcquireSuite"), 2u);
  EXPECT_EQ(host.log().Count("ReleaseSuite"), 1u);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

TEST(CommandContextTest, WithoutBasicSuiteConstructionThrows516) {
  simhost::InstrumentedHost host;
  auto call = host.NewCall(PF_Cmd_RENDER);
  call->in_data.pica_basicP = nullptr;
  // The guard is called directly, without host.Run, because the constructor itself must throw when
  // the basic suite pointer is null.
  const PF_Err err = RunGuarded([&] {
    CommandContext context = MakeContext(*call, nullptr);
    return PF_Err_NONE;
  });
  EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
}

TEST(QueryPixelFormatTest, AsksTheHostOnceAndGivesTheSuiteBack) {
  for (const PF_PixelFormat format :
       {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128}) {
    simhost::InstrumentedHost host;
    host.settings().pixel_format = format;
    auto call = host.NewCall(PF_Cmd_RENDER);
    host.Run(*call, [&](simhost::Call& running) {
      CommandContext context = MakeContext(running, running.output);
      EXPECT_EQ(context.QueryPixelFormat(), format);
      // This answer comes from the stored pixel_format; the log below holds a single
      // PF_GetPixelFormat for both queries.
      EXPECT_EQ(context.QueryPixelFormat(), format);
      EXPECT_EQ(context.pixel_format, format);
      // The count is zero while the context is still alive: the query returns the world suite
      // itself instead of leaving it in the cache until the context ends.
      EXPECT_EQ(host.ledger().SuitesHeld(), 0);
      return PF_Err_NONE;
    });
    EXPECT_EQ(host.log().Services(), (std::vector<std::string>{"AcquireSuite", "PF_GetPixelFormat",
                                                               "ReleaseSuite", "MainEntry"}));
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  }
}

// Without the world suite the deep-world flag decides between 16 and 8 bits; a float world is
// never inferred.
TEST(QueryPixelFormatTest, WithoutWorldSuiteTheDeepFlagDecides) {
  // world_format is what the simulated host would answer if it could be asked, while world_flags
  // is all the context has to go by. Where the two disagree, expected follows the flags.
  struct Case {
    PF_PixelFormat world_format;
    A_long world_flags;
    PF_PixelFormat expected;
  };
  // In the second row the host's world has 8 bits but carries the deep flag, so the answer is
  // ARGB64. In the last row the world is float without the deep flag, so the answer is ARGB32.
  const Case cases[] = {
      {PF_PixelFormat_ARGB64, PF_WorldFlag_DEEP | PF_WorldFlag_WRITEABLE, PF_PixelFormat_ARGB64},
      {PF_PixelFormat_ARGB32, PF_WorldFlag_DEEP, PF_PixelFormat_ARGB64},
      {PF_PixelFormat_ARGB32, 0, PF_PixelFormat_ARGB32},
      {PF_PixelFormat_ARGB128, PF_WorldFlag_WRITEABLE, PF_PixelFormat_ARGB32},
  };
  for (const Case& c : cases) {
    simhost::InstrumentedHost host;
    host.settings().pixel_format = c.world_format;
    host.faults().MakeSuiteAbsent(kPFWorldSuite, kPFWorldSuiteVersion2);
    auto call = host.NewCall(PF_Cmd_RENDER);
    // The flags are overwritten after NewCall has made the output, which lets a case contradict
    // the real format of the world.
    call->output->world_flags = c.world_flags;
    host.Run(*call, [&](simhost::Call& running) {
      CommandContext context = MakeContext(running, running.output);
      EXPECT_EQ(context.QueryPixelFormat(), c.expected);
      return PF_Err_NONE;
    });
    EXPECT_EQ(host.log().Count("PF_GetPixelFormat"), 0u);
    EXPECT_EQ(host.log().Count("ReleaseSuite"), 0u);
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  }
}

// A smart render's world may be float, which no world flag tells: without the world suite its
// format stays unknown (and the depth dispatch refuses an unknown format) instead of taking the
// world for 8 or 16 bits.
TEST(QueryPixelFormatTest, WithoutWorldSuiteASmartRendersFormatIsNotGuessed) {
  // Both flag values are tried because in an ordinary render they give ARGB32 and ARGB64, as the
  // test above shows; here neither may lead to a guess.
  for (const A_long flags : {A_long{0}, A_long{PF_WorldFlag_DEEP}}) {
    simhost::InstrumentedHost host;
    host.settings().pixel_format = PF_PixelFormat_ARGB128;
    host.faults().MakeSuiteAbsent(kPFWorldSuite, kPFWorldSuiteVersion2);
    auto call = host.NewCall(PF_Cmd_RENDER);
    call->output->world_flags = flags;
    PF_SmartRenderExtra extra{};
    host.Run(*call, [&](simhost::Call& running) {
      CommandContext context = MakeContext(running, running.output);
      // This must be set before the query, since it changes the fallback: the same flags that
      // would otherwise pick a depth now give INVALID.
      context.smart_extra = &extra;
      EXPECT_EQ(context.QueryPixelFormat(), PF_PixelFormat_INVALID) << flags;
      return PF_Err_NONE;
    });
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  }
}

// A suite handed out together with an error is not used, but the host counts it as held: the
// suite cache and the format query both give it back, so the host's balance returns to zero.
TEST(SuiteCacheTest, ASuiteHandedOutWithAnErrorIsNotUsedButGivenBack) {
  for (bool through_cache : {true, false}) {
    SCOPED_TRACE(through_cache ? "suite cache" : "format query");
    simhost::InstrumentedHost host;
    host.faults().HandSuiteWithError(kPFWorldSuite, kPFWorldSuiteVersion2, kSPSuiteNotFoundError);
    auto call = host.NewCall(PF_Cmd_RENDER);
    host.Run(*call, [&](simhost::Call& running) {
      CommandContext context = MakeContext(running, running.output);
      if (through_cache) {
        // The cache treats the error as a failed acquisition even though a pointer came with it,
        // so the caller gets an exception and no table.
        EXPECT_THROW(context.suites.World(), HostError);
      } else {
        // The query does not throw on the same error. It falls back to the world's flags, and the
        // default output is not deep, so the answer is ARGB32.
        EXPECT_EQ(context.QueryPixelFormat(), PF_PixelFormat_ARGB32);
      }
      return PF_Err_NONE;
    });
    // Both ways end in one release, although no function of the suite was called.
    EXPECT_EQ(host.log().Count("ReleaseSuite"), 1u);
    EXPECT_EQ(host.log().Count("PF_GetPixelFormat"), 0u);
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  }
}

// A world the host cannot name leaves the format INVALID, so the next query asks again, and the
// dispatch refuses to render.
TEST(QueryPixelFormatTest, AnInvalidAnswerIsAskedAgainAndNotRendered) {
  simhost::InstrumentedHost host;
  auto call = host.NewCall(PF_Cmd_RENDER);
  // The record shares pixels, row bytes and size with the real output, so the INVALID answer
  // cannot come from missing pixels or an empty size.
  PF_EffectWorld foreign{};
  foreign.data = call->output->data;
  foreign.rowbytes = call->output->rowbytes;
  foreign.width = call->output->width;
  foreign.height = call->output->height;
  host.Run(*call, [&](simhost::Call& running) {
    CommandContext context = MakeContext(running, &foreign);
    EXPECT_EQ(context.QueryPixelFormat(), PF_PixelFormat_INVALID);
    EXPECT_EQ(DispatchRender(context), PF_Err_BAD_CALLBACK_PARAM);
    return PF_Err_NONE;
  });
  // One question comes from the direct query and one from DispatchRender. INVALID also means not
  // yet known, so it does not stop a later query from asking, whereas a real format does.
  EXPECT_EQ(host.log().Count("PF_GetPixelFormat"), 2u);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

// A basic suite answering the world suite's acquisition as each case says, for answers the
// simulated host never gives: a suite together with an error, or no suite and no error.
struct WorldSuiteAnswer {
  SPErr err;
  bool gives_suite;
};
// The suite functions are plain function pointers without room for user data, so the test passes
// its answer in, and reads the counts back, through these variables.
thread_local WorldSuiteAnswer world_suite_answer{};
thread_local std::vector<std::string> released_suites;
thread_local int format_questions = 0;

// The answer is ARGB128, which the flag fallback never gives, so the format alone shows whether
// the suite or the flags decided.
PF_Err StandInGetPixelFormat(const PF_EffectWorld*, PF_PixelFormat* format) {
  ++format_questions;
  *format = PF_PixelFormat_ARGB128;
  return PF_Err_NONE;
}
// Only the format question is filled in. The entries for making and disposing of worlds are null,
// so this suite serves the query and nothing that creates a world.
const PF_WorldSuite2 kStandInWorldSuite{nullptr, nullptr, &StandInGetPixelFormat};

// The name and version are ignored here, since only the world suite is requested in this test; the
// release below records both.
SPErr StandInAcquireSuite(const char*, int32_t, const void** suite) {
  *suite = world_suite_answer.gives_suite ? &kStandInWorldSuite : nullptr;
  return world_suite_answer.err;
}
SPErr StandInReleaseSuite(const char* name, int32_t version) {
  released_suites.push_back(std::string(name) + " " + std::to_string(version));
  return kSPNoError;
}

// Only a suite with no error is asked; any suite pointer that came back is given back, also
// one that came with an error.
TEST(QueryPixelFormatTest, OnlyAClearAnswerIsAskedAndAnySuiteThatCameBackIsReleased) {
  struct Case {
    SPErr err;
    bool gives_suite;
    PF_PixelFormat format;
    int questions;
    std::size_t releases;
  };
  // Take the second row: an error arrives with a suite, so the suite is not asked (0 questions),
  // the deep flag gives ARGB64, and the pointer is still returned (1 release).
  const Case cases[] = {
      {kSPNoError, true, PF_PixelFormat_ARGB128, 1, 1},
      {kSPSuiteNotFoundError, true, PF_PixelFormat_ARGB64, 0, 1},
      {kSPNoError, false, PF_PixelFormat_ARGB64, 0, 0},
      {kSPSuiteNotFoundError, false, PF_PixelFormat_ARGB64, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.err) + (c.gives_suite ? " with a suite" : " without a suite"));
    world_suite_answer = {c.err, c.gives_suite};
    // The record outlives a case, so it is emptied, and the question count zeroed, before the next
    // context is made.
    released_suites.clear();
    format_questions = 0;
    SPBasicSuite basic{};
    basic.AcquireSuite = &StandInAcquireSuite;
    basic.ReleaseSuite = &StandInReleaseSuite;
    PF_InData in_data{};
    in_data.pica_basicP = &basic;
    PF_OutData out_data{};
    PF_EffectWorld output{};
    output.world_flags = PF_WorldFlag_DEEP;
    {
      // The inner block ends the context before the checks below, so a release made by its
      // destructor would be counted too.
      CommandContext context(&in_data, &out_data, nullptr, &output);
      EXPECT_EQ(context.QueryPixelFormat(), c.format);
    }
    EXPECT_EQ(format_questions, c.questions);
    // The expected list repeats the suite's name and version as often as the case asks, so zero
    // releases means an empty list.
    EXPECT_EQ(released_suites,
              std::vector<std::string>(c.releases, std::string(kPFWorldSuite) + " 2"));
  }
}

TEST(QueryPixelFormatTest, NoOutputWorldAnswersInvalidWithoutHostCalls) {
  simhost::InstrumentedHost host;
  auto call = host.NewCall(PF_Cmd_QUERY_DYNAMIC_FLAGS);
  host.Run(*call, [&](simhost::Call& running) {
    CommandContext context = MakeContext(running, nullptr);
    EXPECT_EQ(context.QueryPixelFormat(), PF_PixelFormat_INVALID);
    // The dispatch queries the format again, still without a host call, and refuses INVALID with
    // the same code as for a world the host does not know.
    EXPECT_EQ(DispatchRender(context), PF_Err_BAD_CALLBACK_PARAM);
    return PF_Err_NONE;
  });
  // No AcquireSuite appears, so a missing output is noticed before the world suite is requested.
  EXPECT_EQ(host.log().Services(), std::vector<std::string>{"MainEntry"});
}

TEST(CommandGuardTest, WhatACommandThrowsBecomesItsResult) {
  struct Case {
    const char* what;
    std::function<PF_Err()> command;
    PF_Err expected;
  };
  // A returned code passes through unchanged, a HostError gives the code it carries, and bad_alloc
  // becomes out of memory. Everything else ends as 516; the thrown int64_t shows that this also
  // covers types outside std::exception.
  const Case cases[] = {
      {"returned code", [] { return PF_Interrupt_CANCEL; }, PF_Interrupt_CANCEL},
      {"bad_alloc", []() -> PF_Err { throw std::bad_alloc(); }, PF_Err_OUT_OF_MEMORY},
      {"thrown 516", []() -> PF_Err { throw HostError{PF_Err_BAD_CALLBACK_PARAM}; },
       PF_Err_BAD_CALLBACK_PARAM},
      {"thrown 517", []() -> PF_Err { throw HostError{PF_Interrupt_CANCEL}; }, PF_Interrupt_CANCEL},
      {"runtime_error", []() -> PF_Err { throw std::runtime_error("x"); },
       PF_Err_BAD_CALLBACK_PARAM},
      {"a 64-bit code", []() -> PF_Err { throw int64_t{4}; }, PF_Err_BAD_CALLBACK_PARAM},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunGuarded(c.command), c.expected) << c.what;
  }
}

// An allocation failure deep in a command, with suites and a checked-out parameter already
// taken, still gives everything back before the code leaves.
TEST(CommandGuardTest, AllocationFailureInsideAContextGivesItsSuitesBack) {
  simhost::InstrumentedHost host;
  FakeSuites fakes(host);
  auto call = host.NewCall(PF_Cmd_RENDER);
  alloc_probe::Scope probe;
  const PF_Err err = host.Run(*call, [&](simhost::Call& running) {
    return RunGuarded([&] {
      CommandContext context = MakeContext(running, running.output);
      context.suites.World();
      context.suites.Sampling8();
      // The failure is armed only after both suites are held, so it strikes the vector on the next
      // line and not an allocation made while acquiring them.
      alloc_probe::FailAllocation(1);
      std::vector<double> rows(64);
      // Reached only if the allocation succeeds; the body would then return 64, which is not the
      // expected code.
      return static_cast<PF_Err>(rows.size());
    });
  });
  EXPECT_EQ(err, PF_Err_OUT_OF_MEMORY);
  // This ties the result to the forced failure and rules out an out-of-memory code from elsewhere.
  EXPECT_TRUE(alloc_probe::Fired());
  EXPECT_EQ(probe.outstanding(), 0);
  EXPECT_EQ(host.log().Count("ReleaseSuite"), 2u);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

}  // namespace
