// One frei0r instance: an effect instance on its own in-process host, set up for the frame size
// frei0r gave (parameter set-up), holding the frei0r values of every control and rendering one
// frame per update through the smart path at the frame's time.
//
// Bad input never stops the host that loaded the module: a NaN or infinite value keeps the
// previous one, and so does a word that is none of a control's choices (reported once); a scene
// file that cannot be read is reported once and the effect's own light is
// used; an effect error on a frame passes the input through unchanged and is reported once.
// Values far beyond 0..1 reach the top of the effect's ranges, where one frame replays millions
// of drops and takes minutes or hours: that is said once, before the first such frame.
#pragma once

#include "frei0r/frei0r_api.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frei0r/frame_clock.h"
#include "frei0r/module_state.h"
#include "simhost/run/host.h"

namespace plinket_frei0r {

// Where the instance's one-line reports go; stderr unless a test catches them.
using Reporter = std::function<void(const std::string& line)>;

struct ControlValue {
  double number = 0;
  // Whether the host set the number. One it never set stands for the effect's default in
  // either units, so a host that sets only some controls and native units gets the
  // defaults of the others.
  bool given = false;
  f0r_param_color_t color{};
  f0r_param_position_t position{};
  std::string text;
};

class Instance {
 public:
  // Throws std::runtime_error when the module's set-up failed or parameter set-up fails.
  Instance(const ModuleState& module, int width, int height, Reporter report = {});

  int width() const { return width_; }
  int height() const { return height_; }
  simhost::Host& host() { return *host_; }

  // frei0r's set and get for control index; an unknown index is ignored.
  void SetValue(int index, const void* value);
  void GetValue(int index, void* value) const;

  // Renders frame (width x height RGBA8888) at time in seconds into out.
  void Update(double seconds, const std::uint32_t* frame, std::uint32_t* out);

  // Seconds per unit of the host's time as Time Unit says; automatic, the unit the caller's
  // library was recognised by.
  double SecondsPerHostUnit(double automatic) const;

 private:
  void MakeHost();
  void Push(const Control& control, const ControlValue& value);
  // A point axis's new value, which moves its point when it differs from the axis's last.
  void SetAxis(std::size_t index, double value);
  // Whether Native Units is on.
  bool Native() const;

  bool UsesSceneLights() const;
  void LoadSceneIfChanged();
  FrameClock Clock() const;
  // The host's number of a slider, by its name; 0 for none of that name.
  double HostNumberOf(const std::string& name) const;
  void SayWhenAFrameIsAStorm(const FrameClock& clock);
  void ReportOnce(bool& reported, const std::string& line);

  const ModuleState& module_;
  int width_;
  int height_;
  Reporter report_;
  std::unique_ptr<simhost::Host> host_;
  std::vector<ControlValue> values_;
  // Which rows of the frame being rendered the pixel iterator has already handed back straight;
  // each row is written by one thread only.
  std::vector<unsigned char> rows_out_;
  // The scene file whose lights the host's composition holds, or would hold had it been
  // readable; a different name makes a fresh composition.
  std::string scene_loaded_;
  bool scene_reported_ = false;
  bool render_reported_ = false;
  bool choice_reported_ = false;
  bool storm_reported_ = false;
};

}  // namespace plinket_frei0r
