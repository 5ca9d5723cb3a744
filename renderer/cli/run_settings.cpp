#include "renderer/cli/run_settings.h"

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "renderer/base/number_text.h"
#include "renderer/base/run_failure.h"
#include "renderer/image_io/file_frame_rate.h"
#include "renderer/image_io/output_plan.h"
#include "renderer/image_io/preview_maker.h"
#include "simhost/instruments/faults.h"
#include "simhost/threads/usable_cpus.h"
#include "suggestions/nearest_name.h"

namespace plinket {

namespace {

constexpr int kMaxThreads = 1024;
// --frames-at-once not given: chosen once the number of frames is known.
constexpr int kDefaultFramesAtOnce = 0;

int CountOption(const std::optional<std::string>& text, const std::string& option, int minimum,
                int maximum, int fallback) {
  if (!text) {
    return fallback;
  }
  const auto value = ParseInteger(Trim(*text));
  if (!value) {
    throw UsageError(option + " \"" + *text + "\" is not a whole number");
  }
  if (*value < minimum || *value > maximum) {
    throw UsageError(option + " must lie in " + std::to_string(minimum) + " to " +
                     std::to_string(maximum) + ", not " + std::to_string(*value));
  }
  return static_cast<int>(*value);
}

template <typename T>
T Choice(const std::optional<std::string>& text, const std::string& option,
         const std::vector<std::pair<std::string, T>>& choices, T fallback) {
  if (!text) {
    return fallback;
  }
  std::vector<std::string> names;
  for (const auto& [name, value] : choices) {
    if (*text == name) {
      return value;
    }
    names.push_back(name);
  }
  std::string listed;
  for (const std::string& name : names) {
    listed += (listed.empty() ? "" : ", ") + name;
  }
  throw UsageError(option + " \"" + *text + "\" is not one of " + listed +
                   DidYouMean(*text, names));
}

PF_RationalScale AspectRatio(const std::optional<std::string>& typed) {
  if (!typed) {
    return {1, 1};
  }
  const std::string option = "--par \"" + *typed + "\"";
  const std::string_view text = Trim(*typed);
  std::int64_t num = 0;
  std::int64_t den = 0;
  const std::size_t slash = text.find('/');
  if (slash != std::string::npos) {
    const auto n = ParseInteger(Trim(text.substr(0, slash)));
    const auto d = ParseInteger(Trim(text.substr(slash + 1)));
    if (!n || !d) {
      throw UsageError(option + " is not a ratio (expected e.g. 1, 2, 0.9 or 10/11)");
    }
    num = *n;
    den = *d;
  } else {
    const auto decimal = ParseDecimalFraction(text);
    if (!decimal) {
      throw UsageError(option + " is not a ratio (expected e.g. 1, 2, 0.9 or 10/11)");
    }
    num = decimal->numerator;
    den = decimal->denominator;
  }
  if (num <= 0 || den <= 0) {
    throw UsageError(option + " must be a positive ratio");
  }
  const std::int64_t divisor = std::gcd(num, den);
  num /= divisor;
  den /= divisor;
  // Pixels more than ten times wider than tall (or narrower) are no real format.
  if (num > 10 * den || den > 10 * num || num > 100000 || den > 100000) {
    throw UsageError(option + " must lie in 1/10 to 10");
  }
  return {static_cast<A_long>(num), static_cast<A_u_long>(den)};
}

Region ParseRegion(const std::string& text) {
  const std::string option = "--region \"" + text + "\"";
  std::vector<std::int64_t> numbers;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const auto value = ParseInteger(Trim(text.substr(start, comma - start)));
    if (!value) {
      throw UsageError(option + " is not X,Y,W,H in whole pixels");
    }
    numbers.push_back(*value);
    if (comma == std::string::npos) {
      break;
    }
    start = comma + 1;
  }
  if (numbers.size() != 4) {
    throw UsageError(option + " is not X,Y,W,H in whole pixels");
  }
  constexpr std::int64_t kLimit = 1 << 20;
  if (numbers[0] < 0 || numbers[1] < 0 || numbers[0] > kLimit || numbers[1] > kLimit) {
    throw UsageError(option + ": X and Y must lie in 0 to " + std::to_string(kLimit));
  }
  if (numbers[2] < 1 || numbers[3] < 1 || numbers[2] > kLimit || numbers[3] > kLimit) {
    throw UsageError(option + ": W and H must lie in 1 to " + std::to_string(kLimit));
  }
  return Region{static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
                static_cast<int>(numbers[2]), static_cast<int>(numbers[3])};
}

std::string ServicesListed() {
  std::string listed;
  for (const std::string& name : simhost::ServiceNames()) {
    listed += (listed.empty() ? "" : ", ") + name;
  }
  return listed;
}

// A fault that names no service the host has, or asks for no error, could never make the run
// fail, and a fault test with it would pass without testing anything.
FailCall ParseFailCall(const std::string& text) {
  const std::string option = "--fail-call \"" + text + "\"";
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    parts.emplace_back(Trim(text.substr(start, comma - start)));
    if (comma == std::string::npos) {
      break;
    }
    start = comma + 1;
  }
  if (parts.size() != 3) {
    throw UsageError(option + " is not SERVICE,K,CODE (e.g. PF_NewWorld,1,4); the services are " +
                     ServicesListed());
  }
  const std::vector<std::string>& services = simhost::ServiceNames();
  if (std::find(services.begin(), services.end(), parts[0]) == services.end()) {
    throw UsageError(option + ": unknown service \"" + parts[0] + "\"" +
                     DidYouMean(parts[0], services) + "; the services are " + ServicesListed());
  }
  const auto k = ParseInteger(parts[1]);
  const auto code = ParseInteger(parts[2]);
  if (!k || !code || *k < 1 || *k > 1'000'000'000 || *code < INT32_MIN || *code > INT32_MAX) {
    throw UsageError(option + " is not SERVICE,K,CODE with K from 1 and CODE a 32-bit number");
  }
  if (*code == PF_Err_NONE) {
    throw UsageError(option +
                     ": CODE 0 is no error; give the error the call should answer, for one of " +
                     ServicesListed());
  }
  return FailCall{parts[0], static_cast<int>(*k), static_cast<PF_Err>(*code)};
}

// --fps, else the input's own rate, as a compositor's plate states it; a sequence's is that of
// its first frame's file, which --frames names (a malformed list is reported later).
void ChooseRate(const RawOptions& options, const FrameRangeText& frame_text,
                RunSettings& settings) {
  if (options.fps) {
    settings.rate = ParseFrameRate(*options.fps);
    return;
  }
  std::optional<std::int64_t> first_frame;
  if (frame_text.Given()) {
    try {
      first_frame = ParseFrameRange(frame_text, FrameRate{}).First();
    } catch (const UsageError&) {
    }
  }
  if (const auto rate = InputFrameRate(options.input, first_frame)) {
    settings.rate = *rate;
    settings.rate_from_input = true;
  }
}

// The host's terms of each frame: the layer's depth, the quality, the downsampling, the pixel
// aspect ratio, the render path, the layer's window and the region.
void ChooseHostTerms(const RawOptions& options, RunSettings& settings) {
  if (options.depth) {
    settings.depth = Choice<PixelDepth>(
        options.depth, "--depth",
        {{"8", PixelDepth::k8}, {"16", PixelDepth::k16}, {"32", PixelDepth::kFloat}},
        PixelDepth::k8);
  }
  settings.high_quality =
      Choice<bool>(options.quality, "--quality", {{"draft", false}, {"high", true}}, true);
  const int divisor = Choice<int>(options.resolution, "--resolution",
                                  {{"full", 1}, {"half", 2}, {"third", 3}, {"quarter", 4}}, 1);
  settings.downsample = {1, static_cast<A_u_long>(divisor)};
  settings.pixel_aspect_ratio = AspectRatio(options.par);
  settings.smart =
      Choice<bool>(options.render_path, "--render", {{"smart", true}, {"classic", false}}, true);
  settings.layer_window = Choice<LayerWindowChoice>(
      options.layer_window, "--layer-window",
      {{"display", LayerWindowChoice::kDisplay}, {"data", LayerWindowChoice::kData}},
      LayerWindowChoice::kDisplay);
  if (options.region) {
    settings.region = ParseRegion(*options.region);
    if (!settings.smart) {
      throw UsageError(
          "--region renders part of a frame through the smart path; drop "
          "--render classic");
    }
  }
}

// The threads, the frames at once, the input's size limit and the bench's rounds.
void ChooseCounts(const RawOptions& options, RunSettings& settings) {
  // The CPUs this process may use (its affinity mask, its control group's quota), not the
  // machine's cores, which under taskset, in a container or in a farm's task it must share.
  settings.threads =
      CountOption(options.threads, "--threads", 1, kMaxThreads, simhost::UsableCpus());
  settings.frames_at_once =
      CountOption(options.frames_at_once, "--frames-at-once", 1, 64, kDefaultFramesAtOnce);
  // Up to a layer of the host's largest size, 30000 x 30000.
  settings.max_pixels = CountOption(options.max_pixels, "--max-pixels", 1, 900'000'000,
                                    static_cast<int>(kDefaultMaxPixels));
  settings.repeat = CountOption(options.repeat, "--repeat", 1, 1000, 1);
}

// The frames' files and the preview, of a render.
void ChooseOutputs(const RawOptions& options, RunSettings& settings) {
  const std::string output = options.output.value_or(kDefaultOutput);
  settings.output = FramePattern::Parse(output, "--output");
  if (!IsWritableExtension(output)) {
    throw UsageError("--output \"" + output +
                     "\": the extension must be that of a format the image library writes "
                     "(such as .png, .tif, .exr, .jpg, .webp, .tga, .bmp, .dpx)");
  }
  if (options.preview) {
    PreviewKindFor(*options.preview);
    settings.preview = options.preview;
  }
  if (options.passes) {
    const std::string& text = *options.passes;
    for (std::size_t start = 0; start <= text.size();) {
      const std::size_t comma = std::min(text.find(',', start), text.size());
      const std::string pass = text.substr(start, comma - start);
      if (pass == "height") {
        settings.height_pass = true;
      } else if (pass == "normal") {
        settings.normal_pass = true;
      } else {
        throw UsageError("--passes: no pass \"" + pass + "\"; the passes are height and normal");
      }
      start = comma + 1;
    }
  }
  settings.drops = options.drops;
}

}  // namespace

int DefaultFramesAtOnce(int cpus, std::int64_t frame_count) {
  // Each frame's drop replay and its file's encoding run on one thread, around a pixel stage
  // spread over all of them, so several frames side by side keep the cores busy.
  const int wanted = std::clamp(cpus / 2, 1, 8);
  return static_cast<int>(std::min<std::int64_t>(wanted, std::max<std::int64_t>(frame_count, 1)));
}

RunSettings CheckRunOptions(const RawOptions& options, bool bench) {
  RunSettings settings;
  settings.bench = bench;
  settings.input = options.input;
  const FrameRangeText frame_text{options.frame, options.frames, options.duration};
  ChooseRate(options, frame_text, settings);
  std::error_code error;
  // A sequence names its frames by the files it has, unless the command line says which.
  settings.frames_from_input = !frame_text.Given() && options.input &&
                               LooksLikePattern(*options.input) &&
                               !std::filesystem::exists(*options.input, error);
  const FrameRange shot =
      settings.frames_from_input ? FrameRange() : ParseFrameRange(frame_text, settings.rate);
  if (options.chunk) {
    settings.chunk = ParseChunk(*options.chunk);
  }
  settings.skip_existing = options.skip_existing;
  settings.log_json = options.log_json;
  ChooseHostTerms(options, settings);
  ChooseCounts(options, settings);
  settings.lights = options.lights;
  settings.module = options.module;
  settings.quiet = options.quiet;
  settings.sets = options.sets;
  settings.keys = options.keys;
  for (const std::string& text : options.fail_calls) {
    settings.fail_calls.push_back(ParseFailCall(text));
  }
  if (options.input && options.input->empty()) {
    throw UsageError("the input name is empty");
  }
  if (!bench) {
    ChooseOutputs(options, settings);
  }
  settings.files = CheckFileOptions(options, bench ? std::string() : settings.output.Text());
  if (!settings.frames_from_input) {
    SetShot(settings, shot);
  }
  return settings;
}

void SetShot(RunSettings& settings, const FrameRange& shot) {
  const std::int64_t step = settings.rate.time_step;
  if (shot.Last() * step > INT32_MAX || shot.First() * step < INT32_MIN) {
    const std::int64_t beyond = shot.Last() * step > INT32_MAX ? shot.Last() : shot.First();
    throw UsageError("frame " + std::to_string(beyond) + " lies beyond the host's clock at " +
                     settings.rate.Describe() + " fps");
  }
  settings.shot = shot;
  settings.frames = shot;
  if (settings.chunk) {
    if (shot.Count() < settings.chunk->count) {
      throw UsageError("--chunk " + std::to_string(settings.chunk->index) + "/" +
                       std::to_string(settings.chunk->count) + ": " + std::to_string(shot.Count()) +
                       " frame" + (shot.Count() == 1 ? "" : "s") + " make no " +
                       std::to_string(settings.chunk->count) + " chunks");
    }
    settings.frames = ChunkOf(shot, *settings.chunk);
  }
  if (settings.frames_at_once == kDefaultFramesAtOnce) {
    // Within the threads asked for, too: --threads 2 (as a farm's task gets its CPUs) keeps the
    // whole run to about two CPUs.
    const int cpus = std::min(simhost::UsableCpus(), settings.threads);
    settings.frames_at_once = DefaultFramesAtOnce(cpus, settings.frames.Count());
  }
  // Many frames into one file name would each overwrite the one before.
  if (settings.preview && !settings.frames.Contiguous()) {
    throw UsageError("--preview needs frames in a row, not " + settings.frames.Describe() +
                     ": ffmpeg reads a sequence's files one number after the other");
  }
  if (!settings.bench && !settings.output.HasField() && shot.Count() > 1) {
    throw UsageError("--output \"" + settings.output.Text() + "\" has no frame-number field " +
                     "(such as %04d or ####) but " + std::to_string(shot.Count()) +
                     " frames are rendered");
  }
}

}  // namespace plinket
