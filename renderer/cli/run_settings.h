// A render or bench run as the command line asks for it, every option checked and turned into
// the host's terms: the frame rate and frames, the layer depth, quality, downsampling, pixel
// aspect ratio, smart or classic path, the region, the thread counts and the files. What
// needs the module or the input (control names, the region's fit) is checked later.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hostapi/pf_basic.h"
#include "renderer/cli/command_line.h"
#include "renderer/cli/file_settings.h"
#include "renderer/frames/frame_pattern.h"
#include "renderer/frames/frame_range.h"
#include "renderer/frames/frame_rate.h"
#include "renderer/image_io/image_read.h"
#include "renderer/image_io/layer_window.h"
#include "renderer/image_io/pixel_depth.h"

namespace plinket {

// A rectangle of the frame in output pixels (at the chosen resolution).
struct Region {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Make the k-th call of a host service answer an error code (the host's fault injection).
struct FailCall {
  std::string service;
  int k = 1;
  PF_Err error = 0;
};

struct RunSettings {
  bool bench = false;
  std::optional<std::string> input;
  FramePattern output;
  // --fps, else the input's own rate, else 30.
  FrameRate rate;
  bool rate_from_input = false;
  // The frames of the whole shot, and those this run renders: the shot, or one chunk of it.
  FrameRange shot;
  FrameRange frames;
  std::optional<ChunkChoice> chunk;
  // The frames are those the input sequence has on disk, found once the input is looked at;
  // until then shot and frames are empty.
  bool frames_from_input = false;
  bool skip_existing = false;
  std::optional<std::string> log_json;
  std::optional<PixelDepth> depth;
  bool high_quality = true;
  // The downsample factor of --resolution, 1/1 to 1/4, the same both ways.
  PF_RationalScale downsample{1, 1};
  // --par, else the input's own ratio (set once the input is read), else square.
  PF_RationalScale pixel_aspect_ratio{1, 1};
  bool smart = true;
  // Which of the input's windows is the layer (layer_window.h).
  LayerWindowChoice layer_window = LayerWindowChoice::kDisplay;
  std::optional<Region> region;
  int threads = 1;
  int frames_at_once = 1;
  std::optional<std::string> lights;
  std::optional<std::string> preview;
  // --passes: the surface's height and normal as channels of each frame.
  bool height_pass = false;
  bool normal_pass = false;
  // --drops: the file of the drops alive in each frame.
  std::optional<std::string> drops;
  std::optional<std::string> module;
  int repeat = 1;
  // Inputs with more pixels are refused before they are read.
  std::int64_t max_pixels = kDefaultMaxPixels;
  bool quiet = false;
  std::vector<std::string> sets;
  std::vector<std::string> keys;
  std::vector<FailCall> fail_calls;
  FileSettings files;
};

inline constexpr char kDefaultOutput[] = "out/plinket_%04d.png";

// Throws UsageError for any malformed or out-of-range option.
RunSettings CheckRunOptions(const RawOptions& options, bool bench);

// Gives settings the shot's frames (when they come from the input) and checks what depends on
// them: the host's clock, the chunk, the output's frame field; throws UsageError.
void SetShot(RunSettings& settings, const FrameRange& shot);

// The number of frames rendered in parallel when --frames-at-once is not given, for a run of
// this many CPUs.
int DefaultFramesAtOnce(int cpus, std::int64_t frame_count);

}  // namespace plinket
