/*
 * Turns checked options into a run that is ready to render. The constructor does the work in a
 * fixed order, each step leaving members that later ones read: session and catalog, input and
 * depth, frame size, frames in flight, effect settings, colour conversions and last the layer.
 * After that RequestFor describes one frame to the host, whose layer calls back into LayerAt for
 * its pixels. LayerAt and InputFor share recent files and worlds between callers through weak
 * pointers guarded by one mutex.
 */
#include "renderer/run/prepared_run.h"

#include <cstdio>

#include "renderer/base/run_failure.h"
#include "renderer/cli/about_listing.h"
#include "renderer/frames/sequence_on_disk.h"
#include "renderer/image_io/file_pixel_aspect.h"
#include "renderer/image_io/frame_encode.h"
#include "renderer/image_io/image_to_layer.h"
#include "renderer/image_io/input_storage.h"
#include "renderer/image_io/output_plan.h"
#include "renderer/image_io/row_writer.h"
#include "renderer/image_io/test_card.h"
#include "renderer/run/frames_in_flight.h"
#include "scene/scene_file.h"
#include "simhost/pixels/input_layer.h"

namespace plinket {

// The settings are checked in the initialiser, before the module is loaded or a file is opened. A
// fault in any step throws, so a PreparedRun that exists is complete.
PreparedRun::PreparedRun(const RawOptions& options, bool bench, const Status& status)
    : settings_(CheckRunOptions(options, bench)) {
  const auto say = [&](const std::string& what) {
    if (status) {
      status(what);
    }
  };
  say("loading the effect module");
  const std::vector<ParamSetting> params = LoadModule();
  if (settings_.frames_from_input) {
    say("looking for the frames of " + *settings_.input);
    // Fills in the shot from the files found, so it must precede the keyframe warnings and
    // OpenInput, which read the shot and the frames.
    SetShot(settings_, FramesOnDisk(FramePattern::Parse(*settings_.input, "input sequence")));
  }
  notes_ = KeyframeWarnings(params, settings_.shot, settings_.rate);
  ReadColourConfiguration();
  if (settings_.input) {
    say("reading the input " + *settings_.input);
  }
  // A ratio given with --par wins, so the file's own is looked at only without it.
  OpenInput(!options.par);
  SizeFrames();
  ChooseFramesInFlight(options.frames_at_once.has_value());
  const bool uses_scene_lights = SetUpEffect(params);
  if (settings_.lights) {
    say("reading the scene file " + *settings_.lights);
    AddScene(uses_scene_lights);
  }
  // Must precede MakeLayer, which converts a still with the to_working_ chosen here.
  ChooseColourSpaces();
  MakeLayer();
}

std::vector<ParamSetting> PreparedRun::LoadModule() {
  session_ = std::make_unique<EffectSession>(settings_.module.value_or(DefaultModulePath()),
                                             !settings_.fail_calls.empty());
  // The controls' names and ranges do not depend on the layer, so they are checked before the
  // input is read; set-up runs again below with the layer's own size for the point defaults.
  catalog_ = session_->SetUpParams(kTestCardWidth, kTestCardHeight);
  return ParseParamSettings(catalog_, settings_.sets, settings_.keys, settings_.rate);
}

void PreparedRun::ReadColourConfiguration() {
  colour_spaces_ = std::make_unique<ColourSpaces>();
  const FileSettings& files = settings_.files;
  if (const std::string& unread = colour_spaces_->Unread(); !unread.empty()) {
    // With --strict-colour an unreadable configuration ends the run; otherwise the built-in spaces
    // take its place and the user is warned.
    if (files.strict_colour) {
      throw UsageError(unread + "; --strict-colour takes no other colour spaces");
    }
    warnings_.push_back("warning: " + unread + "; the built-in colour spaces (" +
                        colour_spaces_->KnownNames() + ") are used");
  }
  // Names the configuration does not know are faults of the command line, found before any
  // file is read.
  for (const auto& [name, option] : {std::pair{files.input_space, "--input-space"},
                                     std::pair{files.working_space, "--working-space"},
                                     std::pair{files.output_space, "--output-space"}}) {
    if (name) {
      // The result is dropped on purpose: the call is made for the error it raises, and
      // ChooseColourSpaces resolves the names again when it needs them.
      colour_spaces_->Resolve(*name, option);
    }
  }
}

void PreparedRun::OpenInput(bool pixel_aspect_from_file) {
  source_ = LayerSource::Open(settings_.input, settings_.frames, settings_.files.channels,
                              settings_.max_pixels, settings_.layer_window);
  NoteDataOutsideTheLayer();
  // The depth asked for wins over the file's own. Frame size in bytes, effect set-up and pixel
  // conversion all read it later.
  depth_ = settings_.depth.value_or(source_.native_depth());
  if (pixel_aspect_from_file) {
    UseFilePixelAspect();
  }
}

// Sets the output size to the downsampled layer or, with a region, to the region, which is
// measured in downsampled pixels. On a frame 960 wide, x 900 with width 100 reaches 1000 and is
// refused, while width 60 just fits.
void PreparedRun::SizeFrames() {
  const A_long frame_width = simhost::DownsampledSize(source_.width(), settings_.downsample);
  const A_long frame_height = simhost::DownsampledSize(source_.height(), settings_.downsample);
  output_width_ = frame_width;
  output_height_ = frame_height;
  if (settings_.region) {
    const Region& r = *settings_.region;
    // Widened to 64 bits so that a large offset and width cannot overflow when added.
    if (static_cast<std::int64_t>(r.x) + r.width > frame_width ||
        static_cast<std::int64_t>(r.y) + r.height > frame_height) {
      throw UsageError("--region " + std::to_string(r.x) + "," + std::to_string(r.y) + "," +
                       std::to_string(r.width) + "," + std::to_string(r.height) +
                       " reaches outside the frame of " + std::to_string(frame_width) + "x" +
                       std::to_string(frame_height) + " pixels");
    }
    output_width_ = r.width;
    output_height_ = r.height;
  }
}

// A count given on the command line serves for both rendering and writing. Otherwise both are
// worked out from the memory budget, so this needs the output size and depth to be set.
void PreparedRun::ChooseFramesInFlight(bool given) {
  writers_ = settings_.frames_at_once;
  if (given) {
    return;
  }
  const std::size_t frame_bytes = static_cast<std::size_t>(output_width_) *
                                  static_cast<std::size_t>(output_height_) *
                                  simhost::World::PixelSize(PixelFormatOf(depth_));
  // The cores' share already chosen for the run is the most of either kind.
  const auto writer = settings_.bench
                          ? nullptr
                          : FrameWriterFor(settings_.output.PathFor(settings_.frames.First()));
  // Qualified because the member of the same name hides the free function. For example, 1920x1080
  // frames of 16 bytes a pixel take 33177600 bytes, so a budget of one gibibyte holds 32: 8
  // render, and 32 - 1 - 16 = 15 are left for writing, or 10 with strips, if cores and frame count
  // allow.
  const FramesInFlight chosen =
      plinket::ChooseFramesInFlight(frame_bytes, settings_.frames_at_once, settings_.frames.Count(),
                                    writer != nullptr && WritesInStrips(*writer, output_height_));
  // Overwritten only now, because the call above takes the old value as its cap.
  settings_.frames_at_once = chosen.rendering;
  writers_ = chosen.writing;
}

// Repeats the parameter set-up at the layer's real size, then applies the values parsed from the
// first set-up and configures the session. Returns whether the effect uses the scene's lights,
// which is false when no scene file was given.
bool PreparedRun::SetUpEffect(const std::vector<ParamSetting>& params) {
  session_->SetUpParams(source_.width(), source_.height());
  session_->Apply(params, settings_.rate);
  session_->Configure(settings_, depth_, source_.width(), source_.height());
  // Asked before any host call is made to fail, so a --fail-call cannot land on the question.
  const bool uses_scene_lights = settings_.lights && session_->UsesSceneLights();
  for (const FailCall& fail : settings_.fail_calls) {
    session_->FailCall(fail.service, fail.k, fail.error);
  }
  return uses_scene_lights;
}

void PreparedRun::AddScene(bool uses_scene_lights) {
  try {
    AddSceneToComposition(ReadSceneFile(*settings_.lights), session_->host().composition());
  } catch (const SceneError& error) {
    // Passed on as a RunError, so a bad scene file is reported like the run's other faults.
    throw RunError(error.what());
  }
  if (!uses_scene_lights) {
    notes_.push_back("note: the scene's lights show only with --set \"Using=AE Lights\"");
  }
}

// A still is converted once here and serves every frame; a sequence is converted frame by frame in
// LayerAt.
void PreparedRun::MakeLayer() {
  if (!source_.is_sequence()) {
    const std::shared_ptr<const ImageFile> still = source_.Frame(0);
    still_ = std::make_shared<const simhost::World>(
        ToLayerWorld(*still, depth_, to_working_.get(), source_.WindowOf(*still)));
    // Only after the conversion, which reads these pixels; later calls use still_.
    source_.ReleaseStillPixels();
  }
  // The callback holds this, so the object must stay where it is for as long as the layer is used.
  layer_ = std::make_unique<simhost::InputLayer>(source_.width(), source_.height(),
                                                 [this](A_long time) { return LayerAt(time); });
}

// Converts each frame's input ahead of rendering and holds it for the life of the run. LayerAt
// reads this map without a lock, so it has to be filled before frames render on several threads. A
// still or a second call changes nothing.
void PreparedRun::PreloadLayer() {
  if (still_ || !preloaded_.empty()) {
    return;
  }
  settings_.frames.ForEach([this](std::int64_t frame) {
    const std::shared_ptr<const ImageFile> image = source_.Frame(frame);
    preloaded_[frame] = std::make_shared<const simhost::World>(
        ToLayerWorld(*image, depth_, to_working_.get(), source_.WindowOf(*image)));
  });
}

std::shared_ptr<const simhost::World> PreparedRun::LayerAt(A_long time) const {
  if (still_) {
    return still_;
  }
  // The layer shows file f from the start of frame f until the next frame starts.
  const A_long step = settings_.rate.time_step;
  // Division rounded down, also below zero, where plain integer division would round towards zero.
  // With a step of 1001, time 2001 is frame 1 and 2002 is frame 2, while -1 gives -(1001 / 1001) =
  // -1 and -1002 gives -2.
  std::int64_t frame = time >= 0 ? time / step : -((-time + step - 1) / step);
  // Times before the first frame or after the last show the nearest file of the shot.
  frame = std::clamp(frame, settings_.frames.First(), settings_.frames.Last());
  if (!preloaded_.empty()) {
    // The host looks at the layer at the time of the frame it renders, which is one of these.
    const auto found = preloaded_.find(frame);
    if (found != preloaded_.end()) {
      return found->second;
    }
  }
  {
    std::lock_guard lock(recent_mutex_);
    // The weak pointer gives the world only while some caller still holds it, so memory is freed
    // once the frames using it end. Looking up with [] may add an entry, so even this needs the
    // lock.
    if (auto held = recent_[frame].lock()) {
      return held;
    }
  }
  // Read and converted without the lock, so other frames are not held up, and InputFor takes the
  // same mutex itself. Two threads that ask for one frame together may both convert it; each gets
  // a valid world and the later one is remembered.
  const std::shared_ptr<const ImageFile> image = InputFor(frame);
  auto world = std::make_shared<const simhost::World>(
      ToLayerWorld(*image, depth_, to_working_.get(), source_.WindowOf(*image)));
  std::lock_guard lock(recent_mutex_);
  recent_[frame] = world;
  return world;
}

// Takes the ratio stated in the first file's header; without one the setting stays as it was.
void PreparedRun::UseFilePixelAspect() {
  const std::optional<PF_RationalScale> ratio = FilePixelAspect(source_.first().header);
  if (!ratio) {
    return;
  }
  // The host's own bounds, which --par keeps to as well.
  const std::int64_t num = ratio->num;
  const std::int64_t den = ratio->den;
  // Compared by multiplying, so no rounding moves the bounds: 10/1 and 1/10 pass, 11/1 is refused.
  if (num > 10 * den || den > 10 * num) {
    char value[32];
    std::snprintf(value, sizeof value, "%g", static_cast<double>(PixelAspectValue(*ratio)));
    throw RunError("input " + source_.Describe() + " states a pixel aspect ratio of " + value +
                   ", beyond the 1/10 to 10 the host takes; --par gives the ratio to render at");
  }
  settings_.pixel_aspect_ratio = *ratio;
}

// Settles three spaces in turn, input, working and output, each falling back on what is already
// known, and fills the frames' format on the way. The output space comes last because its default
// depends on the data type the plan arrives at.
void PreparedRun::ChooseColourSpaces() {
  const FileSettings& files = settings_.files;
  const ColourSpaces& spaces = *colour_spaces_;
  const ImageFile& first = source_.first();
  const bool float_input = first.native_depth == PixelDepth::kFloat;
  // The option comes first, then the space the file states, then the convention for float or
  // integer pixels if the stated one is not known.
  std::string input = files.input_space ? spaces.Resolve(*files.input_space, "--input-space")
                                        : spaces.Find(first.colour_space);
  if (input.empty()) {
    input = spaces.Find(ColourSpaces::Convention(float_input));
  }
  const std::string working =
      files.working_space ? spaces.Resolve(*files.working_space, "--working-space") : input;
  to_working_ = spaces.Conversion(input, working);
  // A bench run stops here with to_working_ set, so its frame_format_ is not filled in.
  if (settings_.bench) {
    return;
  }
  WriteOnThreads(settings_.threads);
  FrameFormat& format = frame_format_;
  const std::string first_path = settings_.output.PathFor(settings_.frames.First());
  // What the input's file says, where the frames' format holds it; the options override. With
  // --depth the frames' type is the layer's, the precision asked for.
  const InputStorage storage = StorageFor(first, first_path, !settings_.depth.has_value());
  format.data_type = files.data_type ? files.data_type : storage.type;
  // Type and bits are taken from the same place, so the input's bit count is never paired with a
  // type given by option.
  format.bits_per_sample = files.data_type ? files.bits_per_sample : storage.bits;
  format.compression = files.compression.empty() ? storage.compression : files.compression;
  format.tile_width = storage.tile_width;
  format.tile_height = storage.tile_height;
  format.same_format = storage.same_format;
  format.channels = files.output_channels;
  format.height_pass = settings_.height_pass;
  format.normal_pass = settings_.normal_pass;
  format.pixel_aspect_ratio = PixelAspectValue(settings_.pixel_aspect_ratio);
  format.rate = settings_.rate;
  // The version --version and about show: the module's, which made the frame.
  format.software =
      "Plinket " + ModuleVersionText(session_->module().pipl()) + " : " + files.command_line;
  // Reads the format, so the fields above have to be set before it.
  const OutputPlan plan = PlanOutput(first_path, PixelFormatOf(depth_), format, SourceFor(first));
  for (const std::string& note : plan.notes) {
    notes_.push_back(note);
  }
  ExpectFrames(first_path, plan.channels.size());
  const bool float_output =
      plan.type.basetype == OIIO::TypeDesc::HALF || plan.type.basetype == OIIO::TypeDesc::FLOAT;
  std::string output = files.output_space ? spaces.Resolve(*files.output_space, "--output-space")
                                          : spaces.Find(ColourSpaces::Convention(float_output));
  // With no known conventional space, frames are written in the working space.
  if (output.empty()) {
    output = working;
  }
  format.colour_space = output;
  format.to_file_space = spaces.Conversion(working, output);
}

// Records what a written frame should look like, asking the writer for the path's format. When no
// writer takes the path, the expectation keeps its defaults.
void PreparedRun::ExpectFrames(const std::string& path, std::size_t channels) {
  const std::unique_ptr<OIIO::ImageOutput> writer = FrameWriterFor(path);
  if (!writer) {
    return;
  }
  ExpectedFrame& expected = expected_frame_;
  expected.format = writer->format_name();
  expected.channels = static_cast<int>(channels);
  expected.opaque_alpha_left_out = expected.format == "webp";
  expected.keeps_display_window = writer->supports("displaywindow") != 0;
  expected.width = output_width_;
  expected.height = output_height_;
  // The display window is the input's at the frame's resolution (frame_windows.h).
  if (expected.keeps_display_window) {
    const OIIO::ImageSpec& header = source_.first().header;
    // The downsampling is a fraction such as 1/2, so den / num is the whole step, here 2. The
    // sizes below round up: 1921 pixels become (1921 + 1) / 2 = 961.
    const std::int64_t d = settings_.downsample.den / settings_.downsample.num;
    expected.width = static_cast<int>((std::int64_t{header.full_width} + d - 1) / d);
    expected.height = static_cast<int>((std::int64_t{header.full_height} + d - 1) / d);
  }
}

// Gives a frame's file, sharing one already read while some caller still holds it. A still goes
// straight to the source, which needs no cache here.
std::shared_ptr<const ImageFile> PreparedRun::InputFor(std::int64_t frame) const {
  if (!source_.is_sequence()) {
    return source_.Frame(frame);
  }
  {
    std::lock_guard lock(recent_mutex_);
    if (auto held = recent_inputs_[frame].lock()) {
      return held;
    }
  }
  auto image = source_.Frame(frame);
  std::lock_guard lock(recent_mutex_);
  recent_inputs_[frame] = image;
  return image;
}

// The result points at the image without owning it, so the image must outlive it.
FrameSource PreparedRun::SourceFor(const ImageFile& image) const {
  FrameSource source;
  source.image = &image;
  source.layer = source_.WindowOf(image);
  source.downsample = static_cast<int>(settings_.downsample.den / settings_.downsample.num);
  if (settings_.region) {
    source.offset_x = settings_.region->x;
    source.offset_y = settings_.region->y;
    source.whole_layer = false;
  }
  return source;
}

void PreparedRun::NoteDataOutsideTheLayer() {
  const OIIO::ImageSpec& header = source_.first().header;
  const LayerWindow layer = source_.WindowOf(source_.first());
  const DataInLayer placed = PlaceData(header, layer);
  // A placed part smaller than the file's data means that some pixels were cut off at the layer's
  // edge.
  if (placed.width < header.width || placed.height < header.height) {
    notes_.push_back(
        "note: the input's data window reaches outside its display window, which is the layer; "
        "what lies outside is not rendered (--layer-window data renders the data window)");
  }
}

// Builds a new request from settings fixed by the constructor, changing nothing in the run. Its
// layer pointer is borrowed, so a request must not outlive the PreparedRun.
simhost::RenderRequest PreparedRun::RequestFor(std::int64_t frame) const {
  simhost::RenderRequest request;
  request.layer = layer_.get();
  request.pixel_format = PixelFormatOf(depth_);
  request.path = settings_.smart ? simhost::RenderPath::kSmart : simhost::RenderPath::kClassic;
  request.time = static_cast<A_long>(settings_.rate.HostTime(frame));
  request.quality = settings_.high_quality ? PF_Quality_HI : PF_Quality_LO;
  request.downsample_x = settings_.downsample;
  request.downsample_y = settings_.downsample;
  request.pixel_aspect_ratio = settings_.pixel_aspect_ratio;
  if (settings_.region) {
    const Region& r = *settings_.region;
    // The host takes edges, not sizes: a region at 100,50 of 200x100 becomes 100, 50, 300, 150.
    // SizeFrames has already checked that these lie inside the frame.
    request.region = PF_LRect{r.x, r.y, r.x + r.width, r.y + r.height};
  }
  request.surface_pass = settings_.height_pass || settings_.normal_pass;
  request.drop_list = settings_.drops.has_value();
  return request;
}

}  // namespace plinket
