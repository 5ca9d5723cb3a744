/*
 * Carries one frame's layer checkouts from the pre-render to the render. During the pre-render
 * CheckoutLayer stores a clipped rectangle and a time under each checkout id; SmartRenderExtra
 * turns those entries into input worlds, which CheckoutLayerPixels hands out and
 * CheckinLayerPixels takes back. The callbacks are static and find the session through the call,
 * so it must be attached to the call whose command is running. checkouts_ and inputs_ are read and
 * changed under mutex_.
 */
#include "simhost/suites/smart_checkouts.h"

#include <algorithm>
#include <string>
#include <utility>

#include "hostapi/pixel_formats.h"
#include "simhost/core/call.h"
#include "simhost/core/call_host.h"
#include "simhost/core/service_guard.h"

namespace simhost {
namespace {

// Intersects two rectangles by clamping. Right and bottom are clamped from the clipped left and
// top, so the result has no negative size even if rect is inverted. A rectangle wholly outside
// collapses to an empty one on the nearest edge: with bounds from 0 to 100, a left of 120 and a
// right of 150 both become 100. The bounds themselves must not be inverted, as std::clamp
// requires.
PF_LRect Clip(const PF_LRect& rect, const PF_LRect& bounds) {
  PF_LRect clipped{std::clamp(rect.left, bounds.left, bounds.right),
                   std::clamp(rect.top, bounds.top, bounds.bottom), 0, 0};
  clipped.right = std::clamp(rect.right, clipped.left, bounds.right);
  clipped.bottom = std::clamp(rect.bottom, clipped.top, bounds.bottom);
  return clipped;
}

// A format the host does not know is described as 8 bits.
A_short BitDepthOf(PF_PixelFormat pixel_format) {
  const int bits = BitsPerChannelOf(pixel_format);
  return static_cast<A_short>(bits == 0 ? 8 : bits);
}

// Alpha, red, green and blue.
constexpr PF_ChannelMask kAllChannels = 0x0F;

}  // namespace

// checkout_rect_ is computed from layer_rect_, which must therefore stay declared before it in the
// class. A layer of 100 by 50 after downsampling with a growth of 10 gives (-10, -10) to (110,
// 60). The layer is kept by reference and has to outlive the session.
SmartSession::SmartSession(const InputLayer& layer, PF_PixelFormat pixel_format,
                           PF_RationalScale downsample_x, PF_RationalScale downsample_y,
                           PF_RationalScale pixel_aspect_ratio, A_long growth)
    : layer_(layer),
      pixel_format_(pixel_format),
      downsample_x_(downsample_x),
      downsample_y_(downsample_y),
      pixel_aspect_ratio_(pixel_aspect_ratio),
      layer_rect_{0, 0, DownsampledSize(layer.width(), downsample_x),
                  DownsampledSize(layer.height(), downsample_y)},
      checkout_rect_{-growth, -growth, layer_rect_.right + growth, layer_rect_.bottom + growth} {
  pre_callbacks_.checkout_layer = &CheckoutLayer;
  render_callbacks_.checkout_layer_pixels = &CheckoutLayerPixels;
  render_callbacks_.checkin_layer_pixels = &CheckinLayerPixels;
  render_callbacks_.checkout_output = &CheckoutOutput;
}

// Without this a live call could keep a pointer to a destroyed session.
SmartSession::~SmartSession() {
  Detach();
}

// Resets the records and keeps the request in request_, because SmartRenderExtra passes the same
// one to the render. The returned block points at members of the session, so it is good only while
// the session lives; the effect's answers land in pre_output_.
PF_PreRenderExtra* SmartSession::PreRenderExtra(const PF_LRect& rect) {
  request_ = PF_RenderRequest{};
  request_.rect = rect;
  request_.field = PF_Field_FRAME;
  request_.channel_mask = kAllChannels;
  pre_input_ = PF_PreRenderInput{};
  pre_input_.output_request = request_;
  pre_input_.bitdepth = BitDepthOf(pixel_format_);
  pre_output_ = PF_PreRenderOutput{};
  pre_extra_ = PF_PreRenderExtra{&pre_input_, &pre_output_, &pre_callbacks_};
  return &pre_extra_;
}

PF_SmartRenderExtra* SmartSession::SmartRenderExtra(World* output, bool share_inputs,
                                                    bool check_writes) {
  // The worlds are gathered in a local map before the lock is taken: checkouts() locks mutex_
  // itself, and a std::mutex must not be locked twice by one thread.
  std::map<A_long, Input> inputs;
  for (const auto& [id, checkout] : checkouts()) {
    Input input;
    if (share_inputs) {
      input.shared = layer_.SharedWorldAt(checkout.what_time, pixel_format_, downsample_x_,
                                          downsample_y_, checkout.rect, check_writes);
    } else {
      input.own.emplace(MakeGrownLayerWorld(*layer_.At(checkout.what_time), pixel_format_,
                                            downsample_x_, downsample_y_, checkout.rect));
      // A render's own copy gets its aspect ratio here; a shared world gets it in the record made
      // when its pixels are checked out.
      input.own->def()->pix_aspect_ratio = pixel_aspect_ratio_;
    }
    inputs.emplace(id, std::move(input));
  }
  std::lock_guard lock(mutex_);
  // This drops the inputs of any earlier render, so world pointers handed out for them end here.
  inputs_ = std::move(inputs);
  output_ = output;
  render_input_ = PF_SmartRenderInput{};
  render_input_.output_request = request_;
  render_input_.bitdepth = BitDepthOf(pixel_format_);
  // What the effect left in pre_render_data is passed on as it stands, which is why the pre-render
  // has to come first.
  render_input_.pre_render_data = pre_output_.pre_render_data;
  render_extra_ = PF_SmartRenderExtra{&render_input_, &render_callbacks_};
  return &render_extra_;
}

// Detaching first lets one session move from the pre-render's call to the render's without the old
// call still pointing at it. The call is not owned.
void SmartSession::Attach(Call& call) {
  Detach();
  attached_ = &call;
  call.set_smart_session(this);
}

void SmartSession::Detach() {
  if (attached_ == nullptr) {
    return;
  }
  // The call may have ended first (a session outlives the calls it answers when an exception
  // passes); only a live call that still holds this session is told.
  Call* live = Call::FromEffectRef(reinterpret_cast<PF_ProgPtr>(attached_));
  if (live != nullptr && live->smart_session() == this) {
    live->set_smart_session(nullptr);
  }
  attached_ = nullptr;
}

// The shared pointers are copied, so the caller keeps these worlds alive even after the session
// replaces its inputs or ends. Inputs that are copies of the render's own are left out.
std::vector<std::shared_ptr<const SharedWorld>> SmartSession::shared_inputs() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<const SharedWorld>> shared;
  for (const auto& [id, input] : inputs_) {
    if (input.shared) {
      shared.push_back(input.shared);
    }
  }
  return shared;
}

// Returns a copy, so the caller can walk it without holding the lock.
std::map<A_long, SmartSession::Checkout> SmartSession::checkouts() const {
  std::lock_guard lock(mutex_);
  return checkouts_;
}

SmartSession* SmartSession::Of(const Call* call) {
  return call->smart_session();
}

PF_Err SmartSession::CheckoutLayer(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_id,
                                   const PF_RenderRequest* request, A_long what_time,
                                   A_long time_step, A_u_long time_scale,
                                   PF_CheckoutResult* result) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    // A null request is described by an all-zero rectangle in the arguments; the body then refuses
    // it.
    const PF_LRect asked = request != nullptr ? request->rect : PF_LRect{};
    const auto request_args = [&] {
      return ServiceArgs{"",
                         {index, checkout_id, asked.left, asked.top, asked.right, asked.bottom,
                          what_time, time_step, time_scale}};
    };
    return Serve(*call, "checkout_layer", request_args, [&]() -> PF_Err {
      SmartSession* session = Of(call);
      if (session == nullptr || call->cmd != PF_Cmd_SMART_PRE_RENDER || request == nullptr ||
          result == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      // Parameter 0 is the only layer the effect has.
      if (index != 0) {
        return PF_Err_INVALID_INDEX;
      }
      // A request reaching past the available area is cut down, not refused, and may come out
      // empty.
      const PF_LRect clipped = Clip(asked, session->checkout_rect_);
      *result = PF_CheckoutResult{};
      result->result_rect = clipped;
      result->max_result_rect = session->checkout_rect_;
      result->par = session->pixel_aspect_ratio_;
      // The reference size is the layer's without growth, so a grown layer reports a
      // max_result_rect larger than this.
      result->ref_width = session->layer_rect_.right;
      result->ref_height = session->layer_rect_.bottom;
      std::lock_guard lock(session->mutex_);
      // A second checkout under the same id replaces the first. The rectangle stored is the one
      // the input world will be made to cover.
      session->checkouts_[checkout_id] = Checkout{clipped, what_time};
      return PF_Err_NONE;
    });
  });
}

PF_Err SmartSession::CheckoutLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id,
                                         PF_EffectWorld** pixels) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    const auto id = [&] { return ServiceArgs{"", {checkout_id}}; };
    return Serve(*call, "checkout_layer_pixels", id, [&]() -> PF_Err {
      if (pixels == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      *pixels = nullptr;
      // The out pointer is already null here, so a refusal below leaves the effect no stale world.
      SmartSession* session = Of(call);
      if (session == nullptr || call->cmd != PF_Cmd_SMART_RENDER) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      std::lock_guard lock(session->mutex_);
      const auto found = session->inputs_.find(checkout_id);
      if (found == session->inputs_.end()) {
        call->host().observers().Violation("pixels of layer checkout " +
                                           std::to_string(checkout_id) +
                                           " asked for, but the pre-render never checked it out");
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      Input& input = found->second;
      if (input.own) {
        *pixels = input.own->def();
      } else {
        // The effect gets a record belonging to this session, so emptying it at check-in leaves
        // other renders' records alone. Its address stays valid while the entry exists, since
        // std::map does not move its elements.
        input.record = input.shared->Record(session->pixel_aspect_ratio_);
        *pixels = &input.record;
      }
      return PF_Err_NONE;
    });
  });
}

PF_Err SmartSession::CheckinLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    const auto id = [&] { return ServiceArgs{"", {checkout_id}}; };
    return ServeGiveBack(*call, "checkin_layer_pixels", id, [&]() -> PF_Err {
      SmartSession* session = Of(call);
      if (session == nullptr || call->cmd != PF_Cmd_SMART_RENDER) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      std::lock_guard lock(session->mutex_);
      const auto found = session->inputs_.find(checkout_id);
      if (found == session->inputs_.end()) {
        call->host().observers().Violation("check-in of layer checkout " +
                                           std::to_string(checkout_id) + " never checked out");
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      Input& input = found->second;
      if (input.own) {
        // The pixels are the host's again: whatever still reads them reads poison.
        input.own->Poison();
      } else {
        // Other renders go on reading the shared pixels: the record is emptied instead.
        input.record.data = nullptr;
        // The sizes go to zero along with the data pointer, so a loop over the emptied record
        // visits no pixels.
        input.record.width = 0;
        input.record.height = 0;
        input.record.rowbytes = 0;
        input.record.extent_hint = PF_LRect{};
      }
      return PF_Err_NONE;
    });
  });
}

PF_Err SmartSession::CheckoutOutput(PF_ProgPtr effect_ref, PF_EffectWorld** output) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    return Serve(
        *call, "checkout_output", [] { return ServiceArgs{}; },
        [&]() -> PF_Err {
          if (output == nullptr) {
            return PF_Err_BAD_CALLBACK_PARAM;
          }
          *output = nullptr;
          SmartSession* session = Of(call);
          // output_ is null until SmartRenderExtra has been given a world, and that same world is
          // handed out, not a copy.
          if (session == nullptr || call->cmd != PF_Cmd_SMART_RENDER ||
              session->output_ == nullptr) {
            return PF_Err_BAD_CALLBACK_PARAM;
          }
          *output = session->output_->def();
          return PF_Err_NONE;
        });
  });
}

}  // namespace simhost
