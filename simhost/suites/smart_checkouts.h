// The host side of the smart render's two commands: the layer checkouts of the pre-render
// (checkout_layer answers the layer's rectangles) and the pixel and output checkouts of the
// render (checkout_layer_pixels, checkin_layer_pixels, checkout_output). A check-in takes the
// pixels back for good, so a use after it shows: the record handed out is emptied, or, where
// each render has a copy of its own, the copy is poisoned (HostSettings::poison_checked_in_copies).
// One SmartSession lives across both commands of one frame and is found again from the effect
// reference of the call it is attached to, so several frames may render at once. Rectangles are in
// pixels of the downsampled layer; the layer covers (0, 0) to its downsampled size.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "hostapi/pf_entry.h"
#include "simhost/pixels/input_layer.h"
#include "simhost/pixels/layer_world_cache.h"
#include "simhost/pixels/world.h"

namespace simhost {

class Call;

class SmartSession {
 public:
  struct Checkout {
    PF_LRect rect;  // as asked for, clipped to the layer
    A_long what_time;
  };

  // growth: pixels by which an upstream effect has grown the layer on every side. The layer
  // checkouts then answer, and the input worlds cover, a rectangle that much larger than the
  // layer, its new border transparent, while the request and the output stay on the layer.
  SmartSession(const InputLayer& layer, PF_PixelFormat pixel_format, PF_RationalScale downsample_x,
               PF_RationalScale downsample_y, PF_RationalScale pixel_aspect_ratio,
               A_long growth = 0);
  ~SmartSession();
  SmartSession(const SmartSession&) = delete;
  SmartSession& operator=(const SmartSession&) = delete;

  // The records of PF_Cmd_SMART_PRE_RENDER for a request of rect; the session answers its
  // checkouts while attached to the call.
  PF_PreRenderExtra* PreRenderExtra(const PF_LRect& rect);
  // The records of PF_Cmd_SMART_RENDER, with the same request. Finds the input world of every
  // layer checkout of the pre-render, shared with other renders (checked for writes as
  // LayerWorldCache::Get says when check_writes) or a copy of its own, and takes output as the
  // world checkout_output hands out.
  PF_SmartRenderExtra* SmartRenderExtra(World* output, bool share_inputs, bool check_writes = true);

  // The session answers the callbacks of call until Detach or its end; the call holds it.
  void Attach(Call& call);
  void Detach();

  const PF_LRect& layer_rect() const { return layer_rect_; }
  // The layer checkouts the pre-render made, by checkout id.
  std::map<A_long, Checkout> checkouts() const;
  // The input worlds of the render that are shared with other renders.
  std::vector<std::shared_ptr<const SharedWorld>> shared_inputs() const;
  // What the pre-render answered.
  const PF_PreRenderOutput& pre_render_output() const { return pre_output_; }

 private:
  static PF_Err CheckoutLayer(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_id,
                              const PF_RenderRequest* request, A_long what_time, A_long time_step,
                              A_u_long time_scale, PF_CheckoutResult* result);
  static PF_Err CheckoutLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id,
                                    PF_EffectWorld** pixels);
  static PF_Err CheckinLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id);
  static PF_Err CheckoutOutput(PF_ProgPtr effect_ref, PF_EffectWorld** output);
  static SmartSession* Of(const Call* call);

  mutable std::mutex mutex_;
  const InputLayer& layer_;
  PF_PixelFormat pixel_format_;
  PF_RationalScale downsample_x_;
  PF_RationalScale downsample_y_;
  PF_RationalScale pixel_aspect_ratio_;
  PF_LRect layer_rect_;
  // What the layer checkouts cover: the layer grown by the upstream effect's growth.
  PF_LRect checkout_rect_;
  Call* attached_ = nullptr;

  PF_RenderRequest request_{};
  PF_PreRenderInput pre_input_{};
  PF_PreRenderOutput pre_output_{};
  PF_PreRenderCallbacks pre_callbacks_{};
  PF_PreRenderExtra pre_extra_{};
  PF_SmartRenderInput render_input_{};
  PF_SmartRenderCallbacks render_callbacks_{};
  PF_SmartRenderExtra render_extra_{};

  // A layer checkout's pixels: a world shared with other renders, described to the effect by a
  // record of the session's own that a check-in empties, or a copy of the render's own.
  struct Input {
    std::shared_ptr<const SharedWorld> shared;
    PF_EffectWorld record{};
    std::optional<World> own;
  };

  std::map<A_long, Checkout> checkouts_;
  std::map<A_long, Input> inputs_;
  World* output_ = nullptr;
};

}  // namespace simhost
