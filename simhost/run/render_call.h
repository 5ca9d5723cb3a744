// Rendering one frame of the effect on the simulated host, as the real host does it:
//
//  - classic: one PF_Cmd_RENDER call whose params[0] holds the input layer world and whose
//    output argument is an output world of the same size, both with origin (0, 0);
//  - smart: PF_Cmd_SMART_PRE_RENDER with the requested rectangle, where checkout_layer answers
//    the layer's rectangles (result_rect, and max_result_rect the whole layer at the render's
//    downsample), then PF_Cmd_SMART_RENDER with an output world the size of the result_rect the
//    effect answered, its origin at that rectangle's top-left, and checkout_layer_pixels handing
//    out each layer checkout of the pre-render as a world with its origin at its rectangle's
//    top-left. The effect asks for the whole layer, so its input origin is (0, 0), unless an
//    upstream effect grew the layer (RenderRequest::layer_growth): then the layer checkouts
//    answer the grown rectangle and the input's origin lies that far up and left of the layer.
//
// The input world is the layer at the render's time, downsampled and converted to the render's
// depth (simhost/pixels/input_layer.h); in_data->width and height stay the full-resolution
// layer size.
// Renders of the same frame at the same depth, downsample and rectangle share one input world
// (unless HostSettings::poison_checked_in_copies gives each a copy of its own); one whose
// effect wrote into it is a violation told to the host's instruments.
// Everything the request leaves unset comes from the host's settings, as do the time base
// (time_scale, time_step, local_time_step), the effect API version and the iterator threads.
// Parameters are those of the host's parameter store at the render's time.
//
// RenderFrame may be called on several threads at once with one host: each frame gets calls
// and records of its own. Every callback of the render goes through the host's choke point, so
// an attached call log sees it and faults can make it fail (services "checkout_layer",
// "checkout_layer_pixels", "checkin_layer_pixels", "checkout_output" besides the host's others).
//
// Typical use:
//   simhost::InputLayer layer(std::move(pixels));   // or a list of frames, or a callback
//   simhost::RenderRequest request;
//   request.layer = &layer;
//   request.pixel_format = PF_PixelFormat_ARGB64;
//   request.path = simhost::RenderPath::kSmart;
//   request.time = 30 * host.settings().time_step;
//   simhost::RenderResult result = simhost::RenderFrame(host, request);
//   if (result.err == PF_Err_NONE) { use result.output->At<PF_Pixel16>(x, y) ... }
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "hostapi/pf_entry.h"
#include "hostapi/rain_passes_suite.h"
#include "simhost/pixels/input_layer.h"
#include "simhost/pixels/world.h"
#include "simhost/run/host.h"

namespace simhost {

enum class RenderPath { kClassic, kSmart };

struct RenderRequest {
  // Required; must outlive the call.
  const InputLayer* layer = nullptr;
  // The render's depth: PF_PixelFormat_ARGB32 (8 bits), _ARGB64 (16 bits), _ARGB128 (float).
  PF_PixelFormat pixel_format = PF_PixelFormat_ARGB32;
  RenderPath path = RenderPath::kClassic;
  // in_data->current_time, in units of 1/time_scale seconds.
  std::optional<A_long> time;
  std::optional<PF_Quality> quality;
  std::optional<PF_RationalScale> downsample_x;
  std::optional<PF_RationalScale> downsample_y;
  std::optional<PF_RationalScale> pixel_aspect_ratio;
  // Smart path only: the requested output rectangle in pixels of the downsampled layer (right
  // and bottom exclusive); unset asks for the whole layer. A classic render always renders the
  // whole layer.
  std::optional<PF_LRect> region;
  // Smart path only: an upstream effect has grown the layer by this many pixels (of the
  // downsampled layer) on every side, so the input world reaches past the layer and its origin
  // is not the output's: the request and the output stay on the layer.
  A_long layer_growth = 0;
  // False hands the effect an output world holding World::kUnclearedByte in every byte, so a
  // test can tell which pixels the effect wrote.
  bool clear_output = true;
  // Told of each progress report of the frame's commands (Call::progress_listener), to show
  // how far a long frame has come; may be told on several threads at once.
  std::function<void(A_long current, A_long total)> progress;
  // Told of each whole row of the output world the effect's pixel iterator has written
  // (Call::output_row_listener), on the thread that wrote it, so several may tell at once.
  std::function<void(const World& output, A_long row)> output_row;
  // Asks the render to hand out, through the rain passes suite, its surface (height and
  // normal) and the drops alive in the frame; only a render asked for one is offered the suite.
  bool surface_pass = false;
  bool drop_list = false;
};

struct RenderResult {
  // The result of the last command run: the pre-render's when it failed, else the render's.
  PF_Err err = PF_Err_NONE;
  // The output world as the effect left it; empty when a failed pre-render meant none was made.
  std::optional<World> output;
  // Smart path: what the pre-render answered.
  PF_LRect result_rect{};
  PF_LRect max_result_rect{};
  // Wall time spent in the effect's entry point, over the commands of this frame, including
  // the host services it called (iterators, samplers).
  std::chrono::nanoseconds effect_time{0};
  // What the render handed out of what the request asked for: the surface, a float world of
  // the output's size and origin (alpha the height, red, green and blue the normal), and the
  // drops in the order their rings were added. Empty when it handed out none.
  std::optional<World> surface;
  std::vector<PlinketRainDrop> drops;
};

// Throws std::invalid_argument for a request without a layer or with an unknown pixel format.
RenderResult RenderFrame(Host& host, const RenderRequest& request);

}  // namespace simhost
