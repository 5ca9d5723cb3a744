/*
 * Drives a module through set-up and then a loop of renders on one shared host, and turns each
 * answer into text or raw channel values that two runs can be compared by. Host settings go in
 * before parameter set-up and the scene after it, since the scene assigns values to parameters.
 * Faults, the call log and the light choice stay on the host between renders, so the loop sets
 * them afresh for each case. The formatting helpers keep no state of their own.
 */
#include "windows/check_run.h"

#include <bit>
#include <cstdio>
#include <map>
#include <memory>

#include "hostapi/visit_pixel_format.h"
#include "simhost/instruments/instrumented_host.h"
#include "simhost/pixels/input_layer.h"
#include "simhost/pixels/world.h"
#include "simhost/run/render_call.h"
#include "windows/check_cases.h"
#include "windows/check_scene.h"

namespace wincheck {
namespace {

// Digits are zero-padded to eight, so 5 becomes 0x00000005. The cast matches the l in the format
// whatever type A_u_long is on the platform.
std::string Hex32(A_u_long value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
  return text;
}

// High nibble first, two lower-case digits a byte, so 0x4D becomes 4d.
std::string HexBytes(const std::vector<unsigned char>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char b : bytes) {
    text.push_back(kHex[b >> 4]);
    text.push_back(kHex[b & 0xF]);
  }
  return text;
}

// A record holds one fact per line, so line breaks (the About text has carriage returns) are
// written as escapes.
std::string OneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    if (c == '\r') {
      line += "\\r";
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\\') {
      // The backslash is escaped too, so that a literal backslash followed by n stays distinct
      // from a real line break.
      line += "\\\\";
    } else {
      line.push_back(c);
    }
  }
  return line;
}

// How often each host service was used: the same effect code must make the same calls on both
// systems. Counts, not the order, since pixel calls finish in any order across threads.
std::string ServiceCounts(const simhost::CallLog& log) {
  // The map sorts by service name, which fixes the order of the text whatever order the calls were
  // logged in: b, a, b gives "a:1 b:2". An empty log gives an empty string.
  std::map<std::string, int> counts;
  for (const std::string& service : log.Services()) {
    ++counts[service];
  }
  std::string text;
  for (const auto& [service, count] : counts) {
    if (!text.empty()) {
      text.push_back(' ');
    }
    text += service + ":" + std::to_string(count);
  }
  return text;
}

uint32_t ChannelBits(A_u_char v) {
  return v;
}
uint32_t ChannelBits(A_u_short v) {
  return v;
}
// Keeps the bit pattern and not the number, so 1.0f is stored as 0x3f800000 and no decimal
// rounding comes in. bit_cast compiles only while PF_FpShort is 32 bits wide.
uint32_t ChannelBits(PF_FpShort v) {
  return std::bit_cast<uint32_t>(v);
}

// Pixel must be the type that belongs to the world's format; its channel type then picks the
// ChannelBits overload. Four values are added per pixel, so a 48 by 36 frame adds 6912.
template <typename Pixel>
void AppendChannels(const simhost::World& world, std::vector<uint32_t>& channels) {
  for (A_long y = 0; y < world.height(); ++y) {
    for (A_long x = 0; x < world.width(); ++x) {
      const Pixel& p = world.At<Pixel>(x, y);
      channels.push_back(ChannelBits(p.alpha));
      channels.push_back(ChannelBits(p.red));
      channels.push_back(ChannelBits(p.green));
      channels.push_back(ChannelBits(p.blue));
    }
  }
}

FrameRecord RecordFrame(const CheckCase& c, const simhost::RenderResult& result) {
  FrameRecord frame;
  frame.name = c.name;
  frame.result = result.err;
  frame.depth = BitsPerChannel(c.pixel_format);
  // Without an output world the frame keeps size 0 by 0 and no channels, but still carries its
  // name, result and depth, so the case has an entry in the record.
  if (!result.output) {
    return frame;
  }
  const simhost::World& world = *result.output;
  frame.width = world.width();
  frame.height = world.height();
  VisitPixelFormat(
      c.pixel_format,
      [&](auto depth) { AppendChannels<typename decltype(depth)::Pixel>(world, frame.channels); },
      [] {});
  return frame;
}

// Sends the three set-up commands in order, each with a call object of its own. Result codes go
// into the facts, not into the list of problems. The declared count is read from the host after
// the command ran, next to the num_params the effect reported.
void RecordSetUp(simhost::Host& host, CheckRecord& record) {
  {
    auto call = host.NewCall(PF_Cmd_GLOBAL_SETUP);
    const PF_Err err = host.Run(*call);
    record.facts.push_back(
        {"global_setup",
         "result " + std::to_string(err) + " version " + Hex32(call->out_data.my_version) +
             " out_flags " + Hex32(static_cast<A_u_long>(call->out_data.out_flags)) +
             " out_flags2 " + Hex32(static_cast<A_u_long>(call->out_data.out_flags2))});
  }
  {
    auto call = host.NewCall(PF_Cmd_ABOUT);
    const PF_Err err = host.Run(*call);
    record.facts.push_back(
        {"about", "result " + std::to_string(err) + " text " + OneLine(call->out_data.return_msg)});
  }
  {
    auto call = host.NewCall(PF_Cmd_PARAMS_SETUP);
    const PF_Err err = host.Run(*call);
    record.facts.push_back({"params_setup", "result " + std::to_string(err) + " num_params " +
                                                std::to_string(call->out_data.num_params) +
                                                " declared " +
                                                std::to_string(host.params().Count())});
  }
}

}  // namespace

CheckOutcome RunChecks(const simhost::Module& module) {
  CheckOutcome outcome;
  CheckRecord& record = outcome.record;
  const simhost::PiplInfo& pipl = module.pipl();
  record.facts.push_back({"pipl.size", std::to_string(module.pipl_bytes().size())});
  record.facts.push_back({"pipl.bytes", HexBytes(module.pipl_bytes())});
  record.facts.push_back({"pipl.listing", OneLine(pipl.name + " | " + pipl.category() + " | " +
                                                  pipl.match_name + " | " + pipl.entry_point)});

  simhost::InstrumentedHost host(module.entry());
  SetUpHost(host);
  RecordSetUp(host, record);
  SetUpScene(host);

  // Built once and shared by the cases of the same depth. Each request takes a plain pointer into
  // this map, so the map must outlive the loop.
  const std::map<PF_PixelFormat, std::shared_ptr<const simhost::InputLayer>> layers = {
      {PF_PixelFormat_ARGB32,
       std::make_shared<simhost::InputLayer>(MakeInputLayer(PF_PixelFormat_ARGB32))},
      {PF_PixelFormat_ARGB64,
       std::make_shared<simhost::InputLayer>(MakeInputLayer(PF_PixelFormat_ARGB64))},
      {PF_PixelFormat_ARGB128,
       std::make_shared<simhost::InputLayer>(MakeInputLayer(PF_PixelFormat_ARGB128))},
  };

  for (const CheckCase& c : CheckCases()) {
    UseCompositionLights(host, c.light == LightChoice::kCompositionLights);
    host.faults().Clear();
    if (c.interrupt_at_progress > 0) {
      host.faults().FailCall("progress", c.interrupt_at_progress, PF_Interrupt_CANCEL);
    }
    if (!c.absent_suite.empty()) {
      host.faults().MakeSuiteAbsent(c.absent_suite, c.absent_suite_version);
    }
    // Cleared after the light switch and the fault set-up, right before the render, so that the
    // counts taken below belong to this render alone.
    host.log().Clear();

    simhost::RenderRequest request;
    request.layer = layers.at(c.pixel_format).get();
    request.pixel_format = c.pixel_format;
    request.path = c.path;
    request.time = kRenderTime;
    request.quality = c.quality;
    if (c.path == simhost::RenderPath::kSmart) {
      request.region = kSmartRegion;
    }
    // Pixels the effect leaves unwritten then show as the host's uncleared pattern.
    request.clear_output = false;
    const simhost::RenderResult result = simhost::RenderFrame(host, request);
    host.faults().Clear();

    record.frames.push_back(RecordFrame(c, result));
    record.facts.push_back({"services." + c.name, ServiceCounts(host.log())});
    // An expected error is not a problem, while a case that expects an error and gets PF_Err_NONE
    // is one.
    if (result.err != c.expected_result) {
      outcome.problems.push_back(c.name + ": result " + std::to_string(result.err) + ", expected " +
                                 std::to_string(c.expected_result));
    }
  }

  // Looked at once after the last render, so it covers set-up and all cases together without
  // telling which one upset it. The fact needs the report on one line; the problem text keeps its
  // line breaks.
  const bool balanced = host.ledger().Balanced();
  record.facts.push_back({"ledger", balanced ? "balanced" : OneLine(host.ledger().Report())});
  if (!balanced) {
    outcome.problems.push_back("the host's balances are off:\n" + host.ledger().Report());
  }
  return outcome;
}

}  // namespace wincheck
