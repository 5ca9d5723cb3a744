// The host's frame renders as an effect sees them, through a stand-in entry point that records
// what each command hands it: the records of the classic and the smart render at any
// downsample and pixel aspect ratio, the layer's frame at the render's time, the rectangles of
// the layer checkouts and the worlds handed out for them.
#include "simhost/render_call.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "simhost/host.h"
#include "simhost/world.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

using simhost::RenderPath;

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
      poisoned_after_check_in = ReadsPoison(input->data);
    }
    if (err == PF_Err_NONE) {
      s.has_output = true;
      s.output = *out;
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
  }
  ~RenderCallTest() override {
    seen = nullptr;
    answer.reset();
    pixels_id = 0;
    check_in = false;
  }

  simhost::Host host_;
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
  const PF_Pixel16 expected = simhost::ConvertPixel<PF_Pixel16>(PF_Pixel8{255, 2, 3, 6});
  EXPECT_EQ(row[1].red, expected.red);
  EXPECT_EQ(row[1].green, expected.green);
  EXPECT_EQ(row[1].blue, expected.blue);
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

// A check-in gives the pixels back for good: a use of the world after it reads poison.
TEST_F(RenderCallTest, CheckedInPixelsArePoisoned) {
  const simhost::InputLayer layer(Layer8(8, 8, 0));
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

TEST_F(RenderCallTest, RequestWithoutALayerIsRefused) {
  EXPECT_THROW(simhost::RenderFrame(host_, simhost::RenderRequest{}), std::invalid_argument);
}

}  // namespace
