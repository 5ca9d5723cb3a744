// The parameter set the effect declared with add_param (the host's index 1 onward; index 0, the
// input layer, the host supplies per call), each control's value over host time (its timeline)
// and how the host shows it (its UI state). When PF_Cmd_PARAMS_SETUP ends the instance is made:
// every control starts at its default, a point's percentage default turned into layer pixels of
// the layer size of that moment. ValueAt is the one place a checked-out value comes from.
// Thread-safe.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "hostapi/pf_entry.h"
#include "simhost/params/param_timelines.h"
#include "simhost/params/param_ui_state.h"

namespace simhost {

class ParamStore {
 public:
  // The layer's width and height as the host has them now.
  using LayerSize = std::function<std::pair<A_long, A_long>()>;

  // The layer size for an instance made without PF_Cmd_PARAMS_SETUP comes from layer_size (0 x 0
  // without one).
  explicit ParamStore(LayerSize layer_size = {}) : layer_size_(std::move(layer_size)) {}

  void Clear();
  // Appends a declared parameter and returns its index in the parameter array.
  PF_ParamIndex Add(const PF_ParamDef& def);
  // Makes the instance from the declared set: values at their defaults, UI as declared.
  void Instantiate(A_long layer_width, A_long layer_height);
  // Number of declared parameters, the input layer not included.
  A_long Count() const;
  // The definition as declared, for index 1..Count().
  std::optional<PF_ParamDef> Declared(PF_ParamIndex index) const;
  // Lets a test change a parameter's value through its definition (as checked out at time 0,
  // without downsampling); the value holds at all times from then on. False for an unknown
  // index.
  bool Update(PF_ParamIndex index, const std::function<void(PF_ParamDef&)>& change);

  // The parameter at index as checked out at what_time (in units of 1/time_scale seconds),
  // points in host pixels at the given downsampling; empty for an index never declared.
  std::optional<PF_ParamDef> ValueAt(PF_ParamIndex index, A_long what_time, A_long time_step,
                                     A_u_long time_scale, PF_RationalScale downsample_x = {1, 1},
                                     PF_RationalScale downsample_y = {1, 1}) const;

  // Values by index or declared name; ParamError with a message for the user when refused.
  void SetValue(const ParamRef& param, const ControlValue& value);
  void SetKeyframes(const ParamRef& param, const std::vector<Keyframe>& keyframes,
                    A_u_long time_scale);
  // Reads value text in the control's own form (see param_text.h) and sets it.
  void SetValueText(const ParamRef& param, std::string_view text);

  // The instance's timelines and UI state (made on first use when no PF_Cmd_PARAMS_SETUP made
  // them).
  ParamTimelines& timelines();
  const ParamTimelines& timelines() const;
  ParamUiState& ui();
  const ParamUiState& ui() const;

 private:
  void MakeInstance(A_long layer_width, A_long layer_height) const;
  void EnsureInstance() const;

  LayerSize layer_size_;
  mutable std::mutex mutex_;
  std::vector<PF_ParamDef> declared_;
  mutable bool instance_current_ = true;
  mutable ParamTimelines timelines_;
  mutable ParamUiState ui_;
};

}  // namespace simhost
