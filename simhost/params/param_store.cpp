/*
 * Holds the declared definitions and builds from them, on demand, the instance: the timelines with
 * the values and the UI state. Add and Clear only mark the instance stale; the next access through
 * EnsureInstance, or a call to Instantiate, rebuilds it from the declared set. Value calls then go
 * to the timelines, which have a lock of their own.
 */
#include "simhost/params/param_store.h"

#include "simhost/params/param_text.h"

namespace simhost {
namespace {

// The declared set as the timelines and the UI state take it: index 0 the input layer.
std::vector<PF_ParamDef> WithLayer(const std::vector<PF_ParamDef>& declared) {
  std::vector<PF_ParamDef> all;
  all.reserve(declared.size() + 1);
  PF_ParamDef layer{};
  layer.param_type = PF_Param_LAYER;
  all.push_back(layer);
  all.insert(all.end(), declared.begin(), declared.end());
  return all;
}

}  // namespace

void ParamStore::Clear() {
  std::lock_guard lock(mutex_);
  declared_.clear();
  // The old timelines stay in place until the next access rebuilds them.
  instance_current_ = false;
}

PF_ParamIndex ParamStore::Add(const PF_ParamDef& def) {
  std::lock_guard lock(mutex_);
  declared_.push_back(def);
  // The rebuild this causes puts every control back at its default, so values set before a late
  // Add are lost.
  instance_current_ = false;
  return static_cast<PF_ParamIndex>(declared_.size());
}

// The caller must hold mutex_. Const because const readers reach it through EnsureInstance; the
// members it changes are mutable.
void ParamStore::MakeInstance(A_long layer_width, A_long layer_height) const {
  const std::vector<PF_ParamDef> all = WithLayer(declared_);
  timelines_.Declare(all, layer_width, layer_height);
  ui_.Declare(all);
  instance_current_ = true;
}

void ParamStore::Instantiate(A_long layer_width, A_long layer_height) {
  std::lock_guard lock(mutex_);
  MakeInstance(layer_width, layer_height);
}

void ParamStore::EnsureInstance() const {
  std::lock_guard lock(mutex_);
  if (!instance_current_) {
    // The callback runs with mutex_ held, so it must not call back into the store.
    const auto [width, height] = layer_size_ ? layer_size_() : std::pair<A_long, A_long>{0, 0};
    MakeInstance(width, height);
  }
}

A_long ParamStore::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<A_long>(declared_.size());
}

std::optional<PF_ParamDef> ParamStore::Declared(PF_ParamIndex index) const {
  EnsureInstance();
  // The timelines count the input layer too, so their size is one above the last valid index.
  if (index < 1 || index >= timelines_.size()) {
    return std::nullopt;
  }
  return timelines_.Declaration(index);
}

bool ParamStore::Update(PF_ParamIndex index, const std::function<void(PF_ParamDef&)>& change) {
  std::optional<PF_ParamDef> def = ValueAt(index, 0, 0, 1);
  if (!def) {
    return false;
  }
  change(*def);
  // Takes over only the value fields; a change to the name, flags or limits in the definition has
  // no effect. Keyframes on the control are dropped.
  timelines_.SetFromDefinition(index, *def);
  return true;
}

std::optional<PF_ParamDef> ParamStore::ValueAt(PF_ParamIndex index, A_long what_time,
                                               A_long /*time_step*/, A_u_long time_scale,
                                               PF_RationalScale downsample_x,
                                               PF_RationalScale downsample_y) const {
  EnsureInstance();
  if (index < 1 || index >= timelines_.size()) {
    return std::nullopt;
  }
  PF_ParamDef def;
  timelines_.Checkout(index, what_time, time_scale, downsample_x, downsample_y, &def);
  return def;
}

void ParamStore::SetValue(const ParamRef& param, const ControlValue& value) {
  EnsureInstance();
  timelines_.SetValue(param, value);
}

void ParamStore::SetKeyframes(const ParamRef& param, const std::vector<Keyframe>& keyframes,
                              A_u_long time_scale) {
  EnsureInstance();
  timelines_.SetKeyframes(param, keyframes, time_scale);
}

void ParamStore::SetValueText(const ParamRef& param, std::string_view text) {
  EnsureInstance();
  // Parsing comes first, so text that cannot be read throws and leaves the old value in place.
  timelines_.SetValue(param, ParseControlValue(timelines_, param, text));
}

ParamTimelines& ParamStore::timelines() {
  EnsureInstance();
  return timelines_;
}

const ParamTimelines& ParamStore::timelines() const {
  EnsureInstance();
  return timelines_;
}

ParamUiState& ParamStore::ui() {
  EnsureInstance();
  return ui_;
}

const ParamUiState& ParamStore::ui() const {
  EnsureInstance();
  return ui_;
}

}  // namespace simhost
