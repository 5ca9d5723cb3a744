/*
 * Renders one frame through the host, with either a single command or a pre-render and render
 * pair. RenderFrame checks the request and settles its values in a FrameSetup; both paths then
 * take calls from NewFrameCall, give them the frame's own worlds, run them through TimedRun and
 * move the output from the call into the result. On the smart path one SmartSession spans both
 * commands, so the rectangle answered by the first sizes the output of the second.
 */
#include "simhost/run/render_call.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "simhost/suites/smart_checkouts.h"
#include "simhost/threads/host_code_scope.h"

namespace simhost {
namespace {

// The request's values, with the host's settings where it left them unset, so both commands of a
// smart render work from the same numbers.
struct FrameSetup {
  A_long time;
  PF_Quality quality;
  PF_RationalScale downsample_x;
  PF_RationalScale downsample_y;
  PF_RationalScale pixel_aspect_ratio;
};

// A call of cmd for this frame. It is made as a pre-render so the host adds none of its default
// worlds: the render sets its own.
std::unique_ptr<Call> NewFrameCall(Host& host, PF_Cmd cmd, const RenderRequest& request,
                                   const FrameSetup& setup) {
  const InputLayer& layer = *request.layer;
  std::unique_ptr<Call> call = host.NewCall(PF_Cmd_SMART_PRE_RENDER);
  call->cmd = cmd;
  call->progress_listener = request.progress;
  call->output_row_listener = request.output_row;
  PF_InData& in = call->in_data;
  in.current_time = setup.time;
  in.quality = setup.quality;
  in.downsample_x = setup.downsample_x;
  in.downsample_y = setup.downsample_y;
  in.pixel_aspect_ratio = setup.pixel_aspect_ratio;
  in.width = layer.width();
  in.height = layer.height();
  in.extent_hint = PF_Rect{0, 0, layer.width(), layer.height()};
  // NewCall took these values at the settings' time and downsampling, so they are taken again for
  // this frame. Slot 0 is the layer and is left alone.
  for (std::size_t index = 1; index < call->param_defs.size(); ++index) {
    call->param_defs[index] =
        host.params()
            .ValueAt(static_cast<PF_ParamIndex>(index), setup.time, in.time_step, in.time_scale,
                     setup.downsample_x, setup.downsample_y)
            .value_or(PF_ParamDef{});
  }
  return call;
}

// The sink of the passes the request asks for, attached to the call that renders; none when it
// asks for none.
std::optional<RainPassesSink> SinkFor(const RenderRequest& request) {
  if (!request.surface_pass && !request.drop_list) {
    return std::nullopt;
  }
  RainPassesSink sink;
  sink.wants_surface = request.surface_pass;
  sink.wants_drops = request.drop_list;
  return sink;
}

void TakePasses(std::optional<RainPassesSink>& sink, RenderResult& result) {
  if (sink) {
    result.surface = std::move(sink->surface);
    result.drops = std::move(sink->drops);
  }
}

PF_Err TimedRun(Host& host, Call& call, std::chrono::nanoseconds& effect_time) {
  const auto start = std::chrono::steady_clock::now();
  const PF_Err err = host.Run(call);
  // Adds instead of assigning, so the total of a smart render covers both commands.
  effect_time += std::chrono::steady_clock::now() - start;
  return err;
}

// The effect may only read the layer's pixels, which other renders share: a write into them is
// the effect's fault, and the world is made afresh for the renders after it.
void NoteWritesInto(Host& host, const InputLayer& layer,
                    const std::shared_ptr<const SharedWorld>& shared) {
  if (host.settings().check_input_writes && !layer.Untouched(shared)) {
    host.observers().Violation(
        "the effect wrote into its input layer's pixels, which it may only read");
  }
}

RenderResult RenderClassic(Host& host, const RenderRequest& request, const FrameSetup& setup) {
  RenderResult result;
  const InputLayer& layer = *request.layer;
  std::unique_ptr<Call> call = NewFrameCall(host, PF_Cmd_RENDER, request, setup);
  const PF_LRect whole{0, 0, DownsampledSize(layer.width(), setup.downsample_x),
                       DownsampledSize(layer.height(), setup.downsample_y)};
  std::shared_ptr<const SharedWorld> shared;
  // The input is either a copy of this call's own or a world shared with other renders. For a
  // copy, shared stays null, which skips the write check after the run.
  if (host.settings().poison_checked_in_copies) {
    World input = MakeLayerWorld(*layer.At(setup.time), request.pixel_format, setup.downsample_x,
                                 setup.downsample_y, whole);
    input.def()->pix_aspect_ratio = setup.pixel_aspect_ratio;
    call->SetInputWorld(std::move(input));
  } else {
    shared = layer.SharedWorldAt(setup.time, request.pixel_format, setup.downsample_x,
                                 setup.downsample_y, whole, host.settings().check_input_writes);
    call->SetSharedInputWorld(shared, setup.pixel_aspect_ratio);
  }
  const PF_EffectWorld& input = *call->input_record();
  // Sized from the input's record, so the two worlds match whichever way the input was made.
  World output(input.width, input.height, request.pixel_format,
               UnclearedStart(host.settings(), request.clear_output));
  output.def()->pix_aspect_ratio = setup.pixel_aspect_ratio;
  call->SetOutputWorld(std::move(output));
  std::optional<RainPassesSink> passes = SinkFor(request);
  // The call only points at the sink, which is a local here, so the pointer is cleared after the
  // run, before the passes are moved out.
  call->rain_passes = passes ? &*passes : nullptr;

  result.err = TimedRun(host, *call, result.effect_time);
  call->rain_passes = nullptr;
  TakePasses(passes, result);
  if (shared != nullptr) {
    NoteWritesInto(host, layer, shared);
  }
  // Taken even when the effect failed, so what it wrote up to then is returned along with err.
  result.output = std::move(*call->output_world());
  return result;
}

RenderResult RenderSmart(Host& host, const RenderRequest& request, const FrameSetup& setup) {
  RenderResult result;
  const InputLayer& layer = *request.layer;
  SmartSession session(layer, request.pixel_format, setup.downsample_x, setup.downsample_y,
                       setup.pixel_aspect_ratio, request.layer_growth);

  std::unique_ptr<Call> pre = NewFrameCall(host, PF_Cmd_SMART_PRE_RENDER, request, setup);
  pre->extra = session.PreRenderExtra(request.region.value_or(session.layer_rect()));
  // The session serves one call at a time: it is detached from the pre-render before being
  // attached to the render.
  session.Attach(*pre);
  result.err = TimedRun(host, *pre, result.effect_time);
  session.Detach();
  // A reference into the session, read again after the smart render for the effect's pre-render
  // data.
  const PF_PreRenderOutput& answer = session.pre_render_output();
  result.result_rect = answer.result_rect;
  result.max_result_rect = answer.max_result_rect;
  // A failed pre-render ends the frame: output stays empty, though the answered rectangles are
  // already in the result.
  if (result.err != PF_Err_NONE) {
    return result;
  }

  // A rectangle of left 10, top 20, right 110, bottom 70 gives a world of 100 by 50 with its
  // origin at (10, 20). An inverted one gives size 0 instead of a negative size.
  const PF_LRect& rect = answer.result_rect;
  World output(std::max<A_long>(rect.right - rect.left, 0),
               std::max<A_long>(rect.bottom - rect.top, 0), request.pixel_format,
               UnclearedStart(host.settings(), request.clear_output));
  output.SetOrigin(rect.left, rect.top);
  output.def()->pix_aspect_ratio = setup.pixel_aspect_ratio;

  std::unique_ptr<Call> render = NewFrameCall(host, PF_Cmd_SMART_RENDER, request, setup);
  render->SetOutputWorld(std::move(output));
  // The smart render's output comes by checkout, not as the entry point's argument.
  render->output = nullptr;
  // Must follow SetOutputWorld, as it takes the output world from the call. Clearing
  // render->output above leaves that world in place.
  render->extra =
      session.SmartRenderExtra(render->output_world(), !host.settings().poison_checked_in_copies,
                               host.settings().check_input_writes);
  std::optional<RainPassesSink> passes = SinkFor(request);
  render->rain_passes = passes ? &*passes : nullptr;
  session.Attach(*render);
  result.err = TimedRun(host, *render, result.effect_time);
  session.Detach();
  render->rain_passes = nullptr;
  TakePasses(passes, result);
  for (const std::shared_ptr<const SharedWorld>& shared : session.shared_inputs()) {
    NoteWritesInto(host, layer, shared);
  }
  // Runs after the smart render, which may still need the data, and also when that render returned
  // an error.
  if (answer.delete_pre_render_data_func != nullptr && answer.pre_render_data != nullptr) {
    answer.delete_pre_render_data_func(answer.pre_render_data);
  }
  result.output = std::move(*render->output_world());
  return result;
}

}  // namespace

RenderResult RenderFrame(Host& host, const RenderRequest& request) {
  HostCodeScope host_code;
  if (request.layer == nullptr) {
    throw std::invalid_argument("a render request needs a layer");
  }
  if (World::PixelSize(request.pixel_format) == 0) {
    throw std::invalid_argument("unknown pixel format " + std::to_string(request.pixel_format));
  }
  const HostSettings& settings = host.settings();
  // The initializers follow FrameSetup's field order. Both scales and the aspect ratio share one
  // type, so swapping them would still compile.
  const FrameSetup setup{request.time.value_or(settings.current_time),
                         request.quality.value_or(settings.quality),
                         request.downsample_x.value_or(settings.downsample_x),
                         request.downsample_y.value_or(settings.downsample_y),
                         request.pixel_aspect_ratio.value_or(settings.pixel_aspect_ratio)};
  return request.path == RenderPath::kClassic ? RenderClassic(host, request, setup)
                                              : RenderSmart(host, request, setup);
}

}  // namespace simhost
