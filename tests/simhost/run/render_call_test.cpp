// The host's frame renders as an effect sees them, through a stand-in entry point that records
// what each command hands it: the records of the classic and the smart render at any
// downsample and pixel aspect ratio, the layer's frame at the render's time, the rectangles of
// the layer checkouts and the worlds handed out for them.
#include "simhost/run/render_call.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "simhost/instruments/instrumented_host.h"
#include "simhost/pixels/world.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

using simhost::RenderPath;
using simhost::World;

struct Seen {
  PF_Cmd cmd;
  PF_InData in_data;
  PF_LayerDef layer;  // params[0]
  bool has_output;
  PF_LayerDef output;
  PF_RenderRequest request;
  PF_CheckoutResult probe;
  PF_LayerDef checked_out;  // the layer checkout of id 0
  // Its pixels, copied while the call lasts.
  std::vector<char> checked_out_bytes;
  // The record of that checkout as it is once checked in again.
  PF_LayerDef after_check_in;
  // Row 1 of params[0]'s pixels, copied while the call lasts.
  std::vector<char> layer_row1;
};

thread_local std::vector<Seen>* seen = nullptr;
// The result rectangle the stand-in answers; empty means its request clamped to the layer.
thread_local std::optional<PF_LRect> answer;
// The checkout id whose pixels the stand-in asks for.
thread_local A_long pixels_id = 0;
// Whether the stand-in checks the pixels back in, and what it then finds at their first byte:
// true when that byte is poison (unreadable under AddressSanitizer, else the poison pattern).
thread_local bool check_in = false;
thread_local std::optional<bool> poisoned_after_check_in;
// Whether the stand-in, misbehaving, writes zeros over row 1 of its input before it returns.
thread_local bool scribble = false;

bool ReadsPoison(const void* data) {
#if defined(__SANITIZE_ADDRESS__)
  return __asan_address_is_poisoned(data) != 0;
#else
  return *static_cast<const unsigned char*>(data) == simhost::World::kPoisonByte;
#endif
}

// Asks for the whole layer as the effect does, answers the request clipped to it, and in the
// render writes nothing.
PF_Err RecordingEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData*, PF_ParamDef* params[],
                      PF_LayerDef* output, void* extra) {
  Seen s{};
  s.cmd = cmd;
  s.in_data = *in_data;
  s.layer = params[0]->u.ld;
  if (s.layer.data != nullptr && s.layer.height > 1) {
    const char* row = reinterpret_cast<const char*>(s.layer.data) + s.layer.rowbytes;
    s.layer_row1.assign(row, row + s.layer.rowbytes);
  }
  s.has_output = output != nullptr;
  if (output != nullptr) {
    s.output = *output;
  }
  PF_Err err = PF_Err_NONE;
  if (cmd == PF_Cmd_SMART_PRE_RENDER) {
    auto* pre = static_cast<PF_PreRenderExtra*>(extra);
    s.request = pre->input->output_request;
    PF_RenderRequest request = pre->input->output_request;
    request.rect = PF_LRect{0, 0, 1, 1};
    err = pre->cb->checkout_layer(in_data->effect_ref, 0, 9999, &request, in_data->current_time,
                                  in_data->time_step, in_data->time_scale, &s.probe);
    PF_CheckoutResult whole{};
    request.rect = s.probe.max_result_rect;
    if (err == PF_Err_NONE) {
      err = pre->cb->checkout_layer(in_data->effect_ref, 0, 0, &request, in_data->current_time,
                                    in_data->time_step, in_data->time_scale, &whole);
    }
    pre->output->max_result_rect = s.probe.max_result_rect;
    pre->output->result_rect =
        answer.value_or(PF_LRect{std::max(s.request.rect.left, 0), std::max(s.request.rect.top, 0),
                                 std::min(s.request.rect.right, whole.max_result_rect.right),
                                 std::min(s.request.rect.bottom, whole.max_result_rect.bottom)});
  } else if (cmd == PF_Cmd_SMART_RENDER) {
    auto* render = static_cast<PF_SmartRenderExtra*>(extra);
    s.request = render->input->output_request;
    PF_EffectWorld* input = nullptr;
    PF_EffectWorld* out = nullptr;
    err = render->cb->checkout_layer_pixels(in_data->effect_ref, pixels_id, &input);
    if (err == PF_Err_NONE) {
      s.checked_out = *input;
      const char* bytes = reinterpret_cast<const char*>(input->data);
      s.checked_out_bytes.assign(bytes, bytes + input->rowbytes * input->height);
      err = render->cb->checkout_output(in_data->effect_ref, &out);
    }
    if (err == PF_Err_NONE && check_in) {
      err = render->cb->checkin_layer_pixels(in_data->effect_ref, pixels_id);
      s.after_check_in = *input;
      if (input->data != nullptr) {
        poisoned_after_check_in = ReadsPoison(input->data);
      }
    }
    if (err == PF_Err_NONE) {
      s.has_output = true;
      s.output = *out;
    }
  }
  if (scribble) {
    PF_LayerDef input = s.layer;
    if (cmd == PF_Cmd_SMART_RENDER) {
      input = s.checked_out;
    }
    if (input.data != nullptr && input.height > 1) {
      std::memset(reinterpret_cast<char*>(input.data) + input.rowbytes, 0,
                  static_cast<std::size_t>(input.rowbytes));
    }
  }
  seen->push_back(s);
  return err;
}

simhost::World Layer8(A_long width, A_long height, A_u_char tag) {
  simhost::World world(width, height, PF_PixelFormat_ARGB32);
  world.ForEach<PF_Pixel8>([tag](A_long x, A_long y, PF_Pixel8& p) {
    p = PF_Pixel8{255, tag, static_cast<A_u_char>(x), static_cast<A_u_char>(y)};
  });
  return world;
}

class RenderCallTest : public testing::Test {
 protected:
  RenderCallTest() : host_(&RecordingEntry) {
    seen = &seen_;
    answer.reset();
    pixels_id = 0;
    check_in = false;
    poisoned_after_check_in.reset();
    scribble = false;
  }
  ~RenderCallTest() override {
    seen = nullptr;
    answer.reset();
    pixels_id = 0;
    check_in = false;
    scribble = false;
  }

  simhost::InstrumentedHost host_;
  std::vector<Seen> seen_;
};

TEST_F(RenderCallTest, ClassicRenderHandsTheLayerInParamsZeroAndAnOutputOfItsSize) {
  std::vector<simhost::World> frames;
  frames.push_back(Layer8(40, 30, 1));
  frames.push_back(Layer8(40, 30, 2));
  const simhost::InputLayer layer(std::move(frames), 10);
  simhost::RenderRequest request;
  request.layer = &layer;
  request.pixel_format = PF_PixelFormat_ARGB64;
  request.time = 15;
  request.quality = PF_Quality_HI;
  request.downsample_x = PF_RationalScale{1, 2};
  request.downsample_y = PF_RationalScale{1, 4};
  request.pixel_aspect_ratio = PF_RationalScale{3, 2};
  const simhost::RenderResult result = simhost::RenderFrame(host_, request);
  ASSERT_EQ(result.err, PF_Err_NONE);
  ASSERT_EQ(seen_.size(), 1u);
  const Seen& s = seen_[0];
  EXPECT_EQ(s.cmd, PF_Cmd_RENDER);
  EXPECT_EQ(s.in_data.current_time, 15);
  EXPECT_EQ(s.in_data.quality, PF_Quality_HI);
  EXPECT_EQ(s.in_data.width, 40);
  EXPECT_EQ(s.in_data.height, 30);
  EXPECT_EQ(s.in_data.downsample_x.den, 2u);
  EXPECT_EQ(s.in_data.downsample_y.den, 4u);
  EXPECT_EQ(s.in_data.pixel_aspect_ratio.num, 3);
  // 30 / 4 rounded up.
  EXPECT_EQ(s.layer.width, 20);
  EXPECT_EQ(s.layer.height, 8);
  EXPECT_EQ(s.layer.origin_x, 0);
  EXPECT_EQ(simhost::World::FormatOf(s.layer), PF_PixelFormat_ARGB64);
  ASSERT_TRUE(s.has_output);
  EXPECT_EQ(s.output.width, 20);
  EXPECT_EQ(s.output.height, 8);
  EXPECT_EQ(simhost::World::FormatOf(s.output), PF_PixelFormat_ARGB64);
  // The second frame of the sequence, its pixel (3, 6) under host pixel (1, 1).
  ASSERT_FALSE(s.layer_row1.empty());
  const auto* row = reinterpret_cast<const PF_Pixel16*>(s.layer_row1.data());
  // Its red 2, green 3 and blue 6 at 16 bits: round(c x 32768 / 255).
  EXPECT_EQ(row[1].red, 257);
  EXPECT_EQ(row[1].green, 386);
  EXPECT_EQ(row[1].blue, 771);
  EXPECT_EQ(result.output->width(), 20);
}

TEST_F(RenderCallTest, SmartRenderAsksForTheRegionAndRendersWhatThePreRenderAnswered) {
  const simhost::InputLayer layer(Layer8(40, 30, 9));
  simhost::RenderRequest request;
  request.layer = &layer;
  request.pixel_format = PF_PixelFormat_ARGB128;
  request.path = RenderPath::kSmart;
  request.region = PF_LRect{5, 4, 60, 12};
  request.downsample_x = PF_RationalScale{1, 2};
  request.downsample_y = PF_RationalScale{1, 2};
  const simhost::RenderResult result = simhost::RenderFrame(host_, request);
  ASSERT_EQ(result.err, PF_Err_NONE);
  ASSERT_EQ(seen_.size(), 2u);

  const Seen& pre = seen_[0];
  EXPECT_EQ(pre.cmd, PF_Cmd_SMART_PRE_RENDER);
  EXPECT_FALSE(pre.has_output);
  EXPECT_EQ(pre.request.rect.left, 5);
  EXPECT_EQ(pre.request.rect.right, 60);
  EXPECT_EQ(pre.request.field, PF_Field_FRAME);
  // The probe's pixel, and the whole layer at half resolution.
  EXPECT_EQ(pre.probe.result_rect.right, 1);
  EXPECT_EQ(pre.probe.max_result_rect.right, 20);
  EXPECT_EQ(pre.probe.max_result_rect.bottom, 15);
  EXPECT_EQ(result.max_result_rect.right, 20);
  EXPECT_EQ(result.result_rect.right, 20);

  const Seen& render = seen_[1];
  EXPECT_EQ(render.cmd, PF_Cmd_SMART_RENDER);
  EXPECT_EQ(render.in_data.width, 40);
  EXPECT_EQ(render.request.rect.right, 60);
  EXPECT_EQ(render.checked_out.width, 20);
  EXPECT_EQ(render.checked_out.height, 15);
  EXPECT_EQ(render.checked_out.origin_x, 0);
  EXPECT_EQ(simhost::World::FormatOf(render.checked_out), PF_PixelFormat_ARGB128);
  ASSERT_TRUE(render.has_output);
  EXPECT_EQ(render.output.width, 15);
  EXPECT_EQ(render.output.height, 8);
  EXPECT_EQ(render.output.origin_x, 5);
  EXPECT_EQ(render.output.origin_y, 4);
  EXPECT_EQ(result.output->width(), 15);
  EXPECT_TRUE(host_.ledger().Balanced()) << host_.ledger().Report();
}

TEST_F(RenderCallTest, SmartOutputIsTheSizeOfTheAnsweredRectangle) {
  const simhost::InputLayer layer(Layer8(40, 30, 9));
  simhost::RenderRequest request;
  request.layer = &layer;
  request.path = RenderPath::kSmart;
  answer = PF_LRect{10, 20, 10, 25};
  const simhost::RenderResult result = simhost::RenderFrame(host_, request);
  ASSERT_EQ(result.err, PF_Err_NONE);
  EXPECT_EQ(result.output->width(), 0);
  EXPECT_EQ(result.output->height(), 5);
  EXPECT_EQ(result.output->def()->origin_y, 20);
}

TEST_F(RenderCallTest, FailedPreRenderIsNotFollowedByTheRender) {
  const simhost::InputLayer layer(Layer8(8, 8, 0));
  host_.faults().FailCall("checkout_layer", 2, PF_Err_OUT_OF_MEMORY);
  simhost::RenderRequest request;
  request.layer = &layer;
  request.path = RenderPath::kSmart;
  const simhost::RenderResult result = simhost::RenderFrame(host_, request);
  EXPECT_EQ(result.err, PF_Err_OUT_OF_MEMORY);
  EXPECT_FALSE(result.output.has_value());
  EXPECT_EQ(seen_.size(), 1u);
}

TEST_F(RenderCallTest, PixelsOfACheckoutThePreRenderNeverMadeAreRefusedLoudly) {
  const simhost::InputLayer layer(Layer8(8, 8, 0));
  pixels_id = 5;
  simhost::RenderRequest request;
  request.layer = &layer;
  request.path = RenderPath::kSmart;
  EXPECT_EQ(simhost::RenderFrame(host_, request).err, PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_FALSE(host_.ledger().Balanced());
  EXPECT_NE(host_.ledger().Report().find("checkout 5"), std::string::npos)
      << host_.ledger().Report();
}

// A layer grown by an upstream effect: the checkouts answer the grown rectangle, and the input
// world covers it with its origin up and left of the layer, the layer's pixels in place and a
// transparent border, while the request and the output stay on the layer.
TEST_F(RenderCallTest, AGrownLayerIsCheckedOutWithItsBorder) {
  const simhost::InputLayer layer(Layer8(8, 6, 4));
  simhost::RenderRequest request;
  request.layer = &layer;
  request.path = RenderPath::kSmart;
  request.layer_growth = 2;
  const simhost::RenderResult result = simhost::RenderFrame(host_, request);
  ASSERT_EQ(result.err, PF_Err_NONE);
  ASSERT_EQ(seen_.size(), 2u);
  const auto sides = [](const PF_LRect& r) {
    return std::vector<A_long>{r.left, r.top, r.right, r.bottom};
  };
  EXPECT_EQ(sides(seen_[0].request.rect), (std::vector<A_long>{0, 0, 8, 6}));
  EXPECT_EQ(sides(seen_[0].probe.max_result_rect), (std::vector<A_long>{-2, -2, 10, 8}));
  const PF_LayerDef& input = seen_[1].checked_out;
  EXPECT_EQ(input.origin_x, -2);
  EXPECT_EQ(input.origin_y, -2);
  EXPECT_EQ(input.width, 12);
  EXPECT_EQ(input.height, 10);
  EXPECT_EQ(seen_[1].output.origin_x, 0);
  EXPECT_EQ(seen_[1].output.width, 8);
  const auto pixel = [&](A_long x, A_long y) {
    PF_Pixel8 p;
    std::memcpy(&p, seen_[1].checked_out_bytes.data() + y * input.rowbytes + x * 4, sizeof p);
    return std::vector<int>{p.alpha, p.red, p.green, p.blue};
  };
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(11, 9), (std::vector<int>{0, 0, 0, 0}));
  // Layer pixel (x, y) holds 255, the tag, x and y.
  EXPECT_EQ(pixel(2, 2), (std::vector<int>{255, 4, 0, 0}));
  EXPECT_EQ(pixel(9, 7), (std::vector<int>{255, 4, 7, 5}));
  EXPECT_TRUE(host_.ledger().Balanced()) << host_.ledger().Report();
}

// A host that gives each render a copy of its own takes the pixels back for good at check-in:
// a use of the world after it reads poison.
TEST_F(RenderCallTest, CheckedInPixelsArePoisoned) {
  const simhost::InputLayer layer(Layer8(8, 8, 0));
  host_.settings().poison_checked_in_copies = true;
  check_in = true;
  simhost::RenderRequest request;
  request.layer = &layer;
  request.path = RenderPath::kSmart;
  EXPECT_EQ(simhost::RenderFrame(host_, request).err, PF_Err_NONE);
  ASSERT_TRUE(poisoned_after_check_in.has_value());
  EXPECT_TRUE(*poisoned_after_check_in);
  EXPECT_EQ(host_.log().Count("checkin_layer_pixels"), 1u);
  EXPECT_TRUE(host_.ledger().Balanced()) << host_.ledger().Report();
}

// By default the renders of one frame at one depth, downsample and rectangle read one world, on
// either path, handed out as read only. A check-in empties the record the effect holds, and the
// pixels stay as they are for the renders that go on reading them.
TEST_F(RenderCallTest, RendersOfOneFrameShareItsInputAndCheckInEmptiesTheRecord) {
  const simhost::InputLayer layer(Layer8(12, 10, 3));
  check_in = true;
  simhost::RenderRequest request;
  request.layer = &layer;
  request.path = RenderPath::kSmart;
  ASSERT_EQ(simhost::RenderFrame(host_, request).err, PF_Err_NONE);
  ASSERT_EQ(simhost::RenderFrame(host_, request).err, PF_Err_NONE);
  request.path = RenderPath::kClassic;
  ASSERT_EQ(simhost::RenderFrame(host_, request).err, PF_Err_NONE);
  ASSERT_EQ(seen_.size(), 5u);
  const Seen& first = seen_[1];
  const Seen& second = seen_[3];
  const Seen& classic = seen_[4];
  EXPECT_EQ(second.checked_out.data, first.checked_out.data);
  EXPECT_EQ(classic.layer.data, first.checked_out.data);
  EXPECT_EQ(first.checked_out.world_flags & PF_WorldFlag_WRITEABLE, 0);
  EXPECT_EQ(classic.layer.world_flags & PF_WorldFlag_WRITEABLE, 0);
  for (const Seen* render : {&first, &second}) {
    const PF_LayerDef& after = render->after_check_in;
    EXPECT_EQ(after.data, nullptr);
    EXPECT_EQ(std::vector<A_long>({after.width, after.height, after.rowbytes}),
              std::vector<A_long>({0, 0, 0}));
  }
  EXPECT_FALSE(poisoned_after_check_in.has_value());
  // The second render reads the layer as it is: pixel (5, 4) holds 255, the tag, 5 and 4.
  ASSERT_EQ(second.checked_out_bytes, first.checked_out_bytes);
  PF_Pixel8 p;
  std::memcpy(&p, second.checked_out_bytes.data() + 4 * second.checked_out.rowbytes + 5 * 4,
              sizeof p);
  EXPECT_EQ(std::vector<int>({p.alpha, p.red, p.green, p.blue}), std::vector<int>({255, 3, 5, 4}));
  EXPECT_TRUE(host_.ledger().Balanced()) << host_.ledger().Report();
}

// A host that does not check its input for writes (a shipped tool's) takes no digest of it and
// tells its instruments of no write.
TEST_F(RenderCallTest, AHostThatDoesNotCheckItsInputTakesNoDigestAndSeesNoWrite) {
  for (const RenderPath path : {RenderPath::kSmart, RenderPath::kClassic}) {
    SCOPED_TRACE(path == RenderPath::kSmart ? "smart" : "classic");
    simhost::InstrumentedHost host(&RecordingEntry);
    host.settings().check_input_writes = false;
    const simhost::InputLayer layer(Layer8(12, 10, 3));
    simhost::RenderRequest request;
    request.layer = &layer;
    request.path = path;
    scribble = true;
    EXPECT_EQ(simhost::RenderFrame(host, request).err, PF_Err_NONE);
    scribble = false;
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
    EXPECT_FALSE(
        layer
            .SharedWorldAt(0, PF_PixelFormat_ARGB32, {1, 1}, {1, 1}, PF_LRect{0, 0, 12, 10}, false)
            ->digest.has_value());
  }
}

// The layer's pixels are only to be read. An effect that writes into them anyway is caught, and
// the renders after it still read the layer as it is, on either path.
TEST_F(RenderCallTest, AWriteIntoTheSharedInputIsCaughtAndReachesNoLaterRender) {
  for (const RenderPath path : {RenderPath::kSmart, RenderPath::kClassic}) {
    SCOPED_TRACE(path == RenderPath::kSmart ? "smart" : "classic");
    simhost::InstrumentedHost host(&RecordingEntry);
    const simhost::InputLayer layer(Layer8(12, 10, 3));
    simhost::RenderRequest request;
    request.layer = &layer;
    request.path = path;
    scribble = true;
    EXPECT_EQ(simhost::RenderFrame(host, request).err, PF_Err_NONE);
    EXPECT_NE(host.ledger().Report().find("wrote into its input layer's pixels"), std::string::npos)
        << host.ledger().Report();
    scribble = false;
    seen_.clear();
    EXPECT_EQ(simhost::RenderFrame(host, request).err, PF_Err_NONE);
    const Seen& s = seen_.back();
    const char* row1 = path == RenderPath::kSmart
                           ? s.checked_out_bytes.data() + s.checked_out.rowbytes
                           : s.layer_row1.data();
    PF_Pixel8 p;
    std::memcpy(&p, row1 + 2 * 4, sizeof p);
    EXPECT_EQ(std::vector<int>({p.alpha, p.red, p.green, p.blue}),
              std::vector<int>({255, 3, 2, 1}));
  }
}

// Frames in flight on several threads, on both paths, check out the same layer at once while
// its frames' worlds are made, shared and made afresh: each render reads its frame whole.
TEST(RenderCallThreadTest, FramesInFlightOnSeveralThreadsCheckOutTheSameInput) {
  simhost::InstrumentedHost host(&RecordingEntry);
  std::vector<World> frames;
  frames.push_back(Layer8(64, 48, 1));
  frames.push_back(Layer8(64, 48, 2));
  const simhost::InputLayer layer(std::move(frames), host.settings().time_step);
  std::vector<std::vector<char>> expected;
  for (A_long frame = 0; frame < 2; ++frame) {
    const World world =
        simhost::MakeLayerWorld(*layer.At(frame * host.settings().time_step), PF_PixelFormat_ARGB32,
                                {1, 1}, {1, 1}, PF_LRect{0, 0, 64, 48});
    const char* bytes = reinterpret_cast<const char*>(world.def()->data);
    expected.emplace_back(bytes, bytes + world.rowbytes() * world.height());
  }
  constexpr int kThreads = 6;
  constexpr A_long kFrames = 8;
  std::vector<std::vector<Seen>> seen_by(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      seen = &seen_by[t];
      check_in = true;
      for (A_long f = 0; f < kFrames; ++f) {
        simhost::RenderRequest request;
        request.layer = &layer;
        request.path = (t + f) % 3 == 0 ? RenderPath::kClassic : RenderPath::kSmart;
        request.time = (f % 2) * host.settings().time_step;
        EXPECT_EQ(simhost::RenderFrame(host, request).err, PF_Err_NONE);
      }
      seen = nullptr;
      check_in = false;
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (const std::vector<Seen>& renders : seen_by) {
    for (const Seen& s : renders) {
      const std::vector<char>& frame =
          expected[static_cast<std::size_t>(s.in_data.current_time / host.settings().time_step)];
      if (s.cmd == PF_Cmd_SMART_RENDER) {
        EXPECT_TRUE(s.checked_out_bytes == frame);
        EXPECT_EQ(s.after_check_in.data, nullptr);
      } else if (s.cmd == PF_Cmd_RENDER) {
        const auto row1 = frame.begin() + s.layer.rowbytes;
        EXPECT_TRUE(std::equal(s.layer_row1.begin(), s.layer_row1.end(), row1));
      }
    }
  }
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

TEST_F(RenderCallTest, RequestWithoutALayerIsRefused) {
  EXPECT_THROW(simhost::RenderFrame(host_, simhost::RenderRequest{}), std::invalid_argument);
}

}  // namespace
