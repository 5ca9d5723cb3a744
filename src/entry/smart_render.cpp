/*
 * Runs the smart render in two host commands. The pre-render checks out the layer twice, first to
 * learn its full rectangle and then to request all of it, and reports the clamped result area. The
 * render later fetches those pixels under the same checkout id, stores both worlds in the context
 * and hands over to the depth dispatch, unless there is nothing to draw.
 */
#include "entry/smart_render.h"

#include <algorithm>

#include "entry/render_dispatch.h"
#include "host_calls/command_context.h"
#include "params/param_index.h"

namespace {

// The probe only learns the layer's rectangles; its pixels are never asked for.
constexpr A_long kProbeCheckoutId = 9999;
// The checkout whose pixels the render takes.
constexpr A_long kLayerCheckoutId = 0;

bool IsEmpty(const PF_LRect& rect) {
  return rect.left >= rect.right || rect.top >= rect.bottom;
}

}  // namespace

void ClampRect(PF_LRect& rect, const PF_LRect& bounds) {
  // std::clamp needs its low bound not above its high one, which an inverted bounds would break.
  if (IsEmpty(bounds)) {
    rect = bounds;
    return;
  }
  // With bounds 0..100, a request of -20..50 becomes 0..50, and one of 150..200 becomes 100..100,
  // which is empty.
  rect.left = std::clamp(rect.left, bounds.left, bounds.right);
  rect.right = std::clamp(rect.right, bounds.left, bounds.right);
  rect.top = std::clamp(rect.top, bounds.top, bounds.bottom);
  rect.bottom = std::clamp(rect.bottom, bounds.top, bounds.bottom);
}

PF_Err SmartPreRender(CommandContext& context, PF_PreRenderExtra* extra) {
  PF_InData* in_data = context.in_data;
  const PF_LRect requested = extra->input->output_request.rect;

  PF_RenderRequest request = extra->input->output_request;
  request.field = PF_Field_FRAME;
  request.preserve_rgb_of_zero_alpha = false;
  request.rect = PF_LRect{0, 0, 1, 1};

  PF_CheckoutResult checkout{};
  PF_Err err = extra->cb->checkout_layer(in_data->effect_ref, kParamInputLayer, kProbeCheckoutId,
                                         &request, in_data->current_time, in_data->time_step,
                                         in_data->time_scale, &checkout);
  if (err != PF_Err_NONE) {
    return err;
  }
  // Copied now because the second checkout overwrites the same result struct.
  const PF_LRect max_rect = checkout.max_result_rect;

  // Every output pixel may sample any input pixel after displacement, so the whole layer is
  // asked for.
  request.rect = max_rect;
  // A second id keeps this checkout apart from the probe; SmartRender must use the same one.
  err = extra->cb->checkout_layer(in_data->effect_ref, kParamInputLayer, kLayerCheckoutId, &request,
                                  in_data->current_time, in_data->time_step, in_data->time_scale,
                                  &checkout);
  if (err != PF_Err_NONE) {
    return err;
  }

  extra->output->max_result_rect = max_rect;
  extra->output->result_rect = requested;
  ClampRect(extra->output->result_rect, max_rect);
  return PF_Err_NONE;
}

PF_Err SmartRender(CommandContext& context, PF_SmartRenderExtra* extra) {
  PF_InData* in_data = context.in_data;
  PF_EffectWorld* input = nullptr;
  PF_EffectWorld* output = nullptr;

  PF_Err err = extra->cb->checkout_layer_pixels(in_data->effect_ref, kLayerCheckoutId, &input);
  if (err != PF_Err_NONE) {
    return err;
  }
  err = extra->cb->checkout_output(in_data->effect_ref, &output);
  if (err != PF_Err_NONE) {
    return err;
  }
  if (output == nullptr) {
    return PF_Err_NONE;
  }
  // Set before dispatching, because the dispatch and the driver receive nothing but the context.
  context.input = input;
  context.output = output;
  context.smart_extra = extra;

  // An empty request is answered with a cleared output, before either world's size is examined.
  if (IsEmpty(extra->input->output_request.rect)) {
    return in_data->utils->fill(in_data->effect_ref, nullptr, nullptr, output);
  }
  if (output->width <= 0 || output->height <= 0) {
    return PF_Err_NONE;
  }
  // No layer pixels to show: the output is made transparent, not left as the host handed it.
  if (input == nullptr || input->width <= 0 || input->height <= 0) {
    return in_data->utils->fill(in_data->effect_ref, nullptr, nullptr, output);
  }
  return DispatchRender(context);
}
