// The entry point as the host sees it: the About text, global set-up, unanswered selectors and
// the errors that leave a command, all through MainEntry on the simulated host.
#include "entry/main_entry.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "simhost/instruments/instrumented_host.h"
#include "support/effect_host.h"
#include "support/std_in_data.h"

namespace {

constexpr char kAboutText[] =
    "Ketterfold 1.8.4\r"
    "QX Plinket, v1.8  (Wintel x64)\r"
    "Copyright 2026 Ketterfold. All rights reserved.\r"
    "\r"
    "Simulate raindrops rippling the layer as a surface.";

TEST(AboutTest, EmptyIncomingMessageGivesTheFiveLines) {
  simhost::InstrumentedHost host(&MainEntry);
  auto call = host.NewCall(PF_Cmd_ABOUT);
  EXPECT_EQ(host.Run(*call), PF_Err_NONE);
  EXPECT_STREQ(call->out_data.return_msg, kAboutText);
}

TEST(AboutTest, IncomingMessageIsAppendedAndTheWholeCutAfter255Characters) {
  struct Case {
    std::string incoming;
  };
  const Case cases[] = {{"!"}, {std::string(40, 'x')}, {std::string(255, 'y')}};
  for (const Case& c : cases) {
    simhost::InstrumentedHost host(&MainEntry);
    auto call = host.NewCall(PF_Cmd_ABOUT);
    std::strcpy(call->out_data.return_msg, c.incoming.c_str());
    EXPECT_EQ(host.Run(*call), PF_Err_NONE);
    const std::string expected = (std::string(kAboutText) + c.incoming).substr(0, 255);
    EXPECT_EQ(std::string(call->out_data.return_msg), expected) << c.incoming.size();
  }
}

// The out record placed so that its last byte is the last one before an unreadable page, its
// message field filled to the brim without a terminator and every field after it non-zero: a
// read past the field runs on into the page and stops the test.
TEST(AboutTest, AnUnterminatedIncomingMessageIsReadNoFurtherThanItsField) {
  const long page = sysconf(_SC_PAGESIZE);
  void* pages = mmap(nullptr, static_cast<std::size_t>(2 * page), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, static_cast<std::size_t>(page), PROT_NONE),
            0);
  auto* out_data =
      reinterpret_cast<PF_OutData*>(static_cast<char*>(pages) + page - sizeof(PF_OutData));
  std::memset(out_data, 'w', sizeof(PF_OutData));
  std::memset(out_data->return_msg, 'z', sizeof out_data->return_msg);
  testing_support::StdInData in;

  EXPECT_EQ(MainEntry(PF_Cmd_ABOUT, in.get(), out_data, nullptr, nullptr, nullptr), PF_Err_NONE);
  const std::string expected =
      (std::string(kAboutText) + std::string(sizeof out_data->return_msg, 'z')).substr(0, 255);
  EXPECT_EQ(std::string(out_data->return_msg), expected);
  munmap(pages, static_cast<std::size_t>(2 * page));
}

// Records the formats the effect hands the host's sprintf.
thread_local std::vector<std::string> sprintf_formats;
int RecordingSprintf(A_char* buffer, const A_char* format, ...) {
  sprintf_formats.emplace_back(format);
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vsprintf(buffer, format, arguments);
  va_end(arguments);
  return written;
}

TEST(AboutTest, FormatsWithTheHostsSprintf) {
  simhost::InstrumentedHost host(&MainEntry);
  auto call = host.NewCall(PF_Cmd_ABOUT);
  PF_UtilCallbacks utils = *host.utils();
  utils.ansi.sprintf = &RecordingSprintf;
  call->in_data.utils = &utils;
  sprintf_formats.clear();
  EXPECT_EQ(host.Run(*call), PF_Err_NONE);
  EXPECT_EQ(sprintf_formats, (std::vector<std::string>{"%s\r%s, v%d.%d  (%s)\r%s%.*s", "%s"}));
  EXPECT_STREQ(call->out_data.return_msg, kAboutText);
}

TEST(GlobalSetupTest, OrsFlagsIntoWhatTheHostPassedAndSetsTheVersion) {
  struct Case {
    A_long out_flags;
    A_long out_flags2;
  };
  const Case cases[] = {
      {0, 0},
      {PF_OutFlag_KEEP_RESOURCE_OPEN, PF_OutFlag2_I_USE_3D_CAMERA},
      {static_cast<A_long>(0x40000000), static_cast<A_long>(0x00100000)},
  };
  for (const Case& c : cases) {
    simhost::InstrumentedHost host(&MainEntry);
    auto call = host.NewCall(PF_Cmd_GLOBAL_SETUP);
    call->out_data.out_flags = c.out_flags;
    call->out_data.out_flags2 = c.out_flags2;
    EXPECT_EQ(host.Run(*call), PF_Err_NONE);
    EXPECT_EQ(call->out_data.my_version, 0x000C0600u);
    EXPECT_EQ(call->out_data.out_flags, c.out_flags | 0x06000006);
    EXPECT_EQ(call->out_data.out_flags2, c.out_flags2 | 0x08001405);
  }
}

TEST(DispatchTest, UnansweredSelectorsSucceedAndTouchNothing) {
  const PF_Cmd selectors[] = {PF_Cmd_GLOBAL_SETDOWN,
                              PF_Cmd_SEQUENCE_SETUP,
                              PF_Cmd_SEQUENCE_SETDOWN,
                              PF_Cmd_FRAME_SETUP,
                              PF_Cmd_EVENT,
                              PF_Cmd_DO_DIALOG,
                              25,
                              1000,
                              -1,
                              INT_MIN};
  for (const PF_Cmd cmd : selectors) {
    simhost::InstrumentedHost host(&MainEntry);
    auto call = host.NewCall(cmd);
    std::memset(&call->out_data, 0x5A, sizeof call->out_data);
    const PF_OutData before = call->out_data;
    EXPECT_EQ(host.Run(*call), PF_Err_NONE) << cmd;
    EXPECT_EQ(std::memcmp(&before, &call->out_data, sizeof before), 0) << cmd;
    EXPECT_EQ(host.log().Services(), std::vector<std::string>{"MainEntry"}) << cmd;
  }
}

TEST(DispatchTest, ContextCommandsWithoutBasicSuiteFailWith516) {
  const PF_Cmd selectors[] = {PF_Cmd_RENDER,           PF_Cmd_USER_CHANGED_PARAM,
                              PF_Cmd_UPDATE_PARAMS_UI, PF_Cmd_QUERY_DYNAMIC_FLAGS,
                              PF_Cmd_SMART_PRE_RENDER, PF_Cmd_SMART_RENDER};
  for (const PF_Cmd cmd : selectors) {
    simhost::InstrumentedHost host(&MainEntry);
    auto call = host.NewCall(cmd);
    call->in_data.pica_basicP = nullptr;
    EXPECT_EQ(host.Run(*call), PF_Err_BAD_CALLBACK_PARAM) << cmd;
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  }
}

// The parameter UI update needs "PF Param Utils Suite"; without it the getter throws 516, which
// must come out of MainEntry as the result with nothing left held.
TEST(DispatchTest, MissingSuiteThrownInsideAHandlerBecomes516WithEverythingReleased) {
  for (const PF_Cmd cmd : {PF_Cmd_USER_CHANGED_PARAM, PF_Cmd_UPDATE_PARAMS_UI}) {
    testing_support::EffectHost host;
    host.faults().MakeSuiteAbsent(kPFParamUtilsSuite, kPFParamUtilsSuiteVersion2);
    EXPECT_EQ(host.Run(cmd), PF_Err_BAD_CALLBACK_PARAM) << cmd;
    EXPECT_EQ(host.log().Count("AcquireSuite", kPFParamUtilsSuite), 1u);
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  }
}

// A classic render takes each suite once per call and gives every one back.
TEST(DispatchTest, RenderAcquiresEachSuiteOnceAndReleasesIt) {
  for (const PF_PixelFormat format :
       {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128}) {
    simhost::HostSettings settings;
    settings.pixel_format = format;
    testing_support::EffectHost host(settings);
    EXPECT_EQ(host.Run(PF_Cmd_RENDER), PF_Err_NONE);
    // The format query takes the world suite straight from the basic suite, beside the one
    // the context's cache may hold, so that suite alone may come twice.
    for (const auto& entry : host.log().Of("AcquireSuite")) {
      // A suite the host does not offer (the rain passes, to a render asked for none) is not
      // given back.
      if (entry.result != PF_Err_NONE) {
        EXPECT_EQ(entry.text, kPlinketRainPassesSuite);
        EXPECT_EQ(host.log().Count("ReleaseSuite", entry.text), 0u);
        continue;
      }
      const std::size_t most = entry.text == kPFWorldSuite ? 2 : 1;
      EXPECT_LE(host.log().Count("AcquireSuite", entry.text), most) << entry.text;
      EXPECT_EQ(host.log().Count("ReleaseSuite", entry.text),
                host.log().Count("AcquireSuite", entry.text))
          << entry.text;
    }
    EXPECT_EQ(host.log().Count("PF_GetPixelFormat"), 1u);
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  }
}

}  // namespace
