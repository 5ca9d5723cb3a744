// Everything a render or bench run needs before its first frame, checked in an order that
// reports command-line faults (exit 2) before faults of the files (exit 1) where it can: the
// options, the module and its controls, the --set/--key values, the input, the region, the
// scene file; the render then only asks for frames.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "renderer/cli/command_line.h"
#include "renderer/cli/param_settings.h"
#include "renderer/cli/run_settings.h"
#include "renderer/image_io/colour_spaces.h"
#include "renderer/image_io/frame_format.h"
#include "renderer/image_io/frame_on_disk.h"
#include "renderer/image_io/layer_source.h"
#include "renderer/run/effect_session.h"
#include "simhost/pixels/input_layer.h"
#include "simhost/run/render_call.h"

namespace plinket {

class PreparedRun {
 public:
  // What the preparation is doing now, for a progress display.
  using Status = std::function<void(const std::string&)>;

  // Throws UsageError or RunError.
  PreparedRun(const RawOptions& options, bool bench, const Status& status = {});

  // Its frames_at_once is the frames rendered at once: the command line's, else chosen for the
  // frames' size (frames_in_flight.h).
  const RunSettings& settings() const { return settings_; }
  // The frames written at once: --frames-at-once's, else chosen with the frames rendered.
  int writers() const { return writers_; }
  EffectSession& session() { return *session_; }
  const LayerSource& source() const { return source_; }
  PixelDepth depth() const { return depth_; }
  // The frames of one round, in order; a bench run renders them settings().repeat times over.
  const FrameRange& frames() const { return settings_.frames; }
  // Size of the frames written, in pixels.
  int output_width() const { return output_width_; }
  int output_height() const { return output_height_; }
  // One-line remarks for the user, such as a scene file while the effect uses its own light.
  const std::vector<std::string>& notes() const { return notes_; }
  // One line each for what the run goes on through but the frames may show (a colour
  // configuration that cannot be read), said also with --quiet.
  const std::vector<std::string>& warnings() const { return warnings_; }

  // Reads every frame into memory now, so that timing does not include reading the input.
  void PreloadLayer();
  simhost::RenderRequest RequestFor(std::int64_t frame) const;

  // How the frames are written: channels, type, compression, the conversion into the output's
  // colour space and its tag, the pixel aspect ratio and the Software attribute.
  const FrameFormat& frame_format() const { return frame_format_; }
  // The input a frame is rendered from, read once while any render or write still holds it.
  std::shared_ptr<const ImageFile> InputFor(std::int64_t frame) const;
  // What a frame made from image keeps of it: channel set, extras, windows, metadata.
  FrameSource SourceFor(const ImageFile& image) const;
  // What a frame's file holds once written: format, channels and size, for --skip-existing.
  const ExpectedFrame& expected_frame() const { return expected_frame_; }

 private:
  // The steps of the preparation, in the order they run.
  // Loads the module and sets up its controls; the --set and --key values checked against them.
  std::vector<ParamSetting> LoadModule();
  // The colour spaces known, and the names the options give checked against them.
  void ReadColourConfiguration();
  // The layer's source, the depth and, unless --par gives it, the input's pixel aspect ratio.
  void OpenInput(bool pixel_aspect_from_file);
  // The frames' size, and the region checked against it.
  void SizeFrames();
  // The frames rendered and written at once, unless the command line gave them.
  void ChooseFramesInFlight(bool given);
  // The effect's set-up for the layer, the controls' values and the host's terms, then the
  // --fail-call faults; returns whether the effect uses the scene's lights.
  bool SetUpEffect(const std::vector<ParamSetting>& params);
  void AddScene(bool uses_scene_lights);
  // The layer the host renders from: a still's world made once, or each frame's when asked.
  void MakeLayer();

  std::shared_ptr<const simhost::World> LayerAt(A_long time) const;
  // Renders at the pixel aspect ratio the input states, when it states one and --par is not
  // given; throws RunError for one the host does not take.
  void UseFilePixelAspect();
  // One line when the input's data window reaches past its display window, the layer.
  void NoteDataOutsideTheLayer();
  void ChooseColourSpaces();
  void ExpectFrames(const std::string& path, std::size_t channels);

  RunSettings settings_;
  std::unique_ptr<EffectSession> session_;
  ParamCatalog catalog_;
  LayerSource source_;
  PixelDepth depth_ = PixelDepth::k8;
  int output_width_ = 0;
  int output_height_ = 0;
  int writers_ = 1;
  std::vector<std::string> notes_;
  std::vector<std::string> warnings_;
  std::shared_ptr<const simhost::World> still_;
  std::map<std::int64_t, std::shared_ptr<const simhost::World>> preloaded_;
  // Sequence frames still in use by a render, so the host's several looks at the layer during
  // one frame read its file once.
  mutable std::mutex recent_mutex_;
  mutable std::map<std::int64_t, std::weak_ptr<const simhost::World>> recent_;
  std::unique_ptr<simhost::InputLayer> layer_;
  std::unique_ptr<ColourSpaces> colour_spaces_;
  std::shared_ptr<const OIIO::ColorProcessor> to_working_;
  FrameFormat frame_format_;
  ExpectedFrame expected_frame_;
  mutable std::map<std::int64_t, std::weak_ptr<const ImageFile>> recent_inputs_;
};

}  // namespace plinket
