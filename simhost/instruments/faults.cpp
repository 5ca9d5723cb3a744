/*
 * Decides which host calls fail and with what error. Arming a call fault turns "the k-th from now"
 * into a fixed position in a running count; Due advances the counts on each call and removes the
 * fault whose position has been reached. Suite faults are kept apart by name and version, do not
 * depend on the counts, and last until they are taken back or cleared. One mutex guards all of
 * this state.
 */
#include "simhost/instruments/faults.h"

#include <algorithm>

namespace simhost {

const std::vector<std::string>& ServiceNames() {
  static const std::vector<std::string> names = {
      "AcquireSuite",
      "ReleaseSuite",
      "PF_NewWorld",
      "PF_DisposeWorld",
      "PF_GetPixelFormat",
      "PF_GetFloatingPointColorFromColorDef",
      "PF_UpdateParamUI",
      "add_param",
      "checkout_param",
      "checkin_param",
      "abort",
      "progress",
      "checkout_layer",
      "checkout_layer_pixels",
      "checkin_layer_pixels",
      "checkout_output",
      "iterate",
      "iterate16",
      "iterate_float",
      "nn_sample",
      "subpixel_sample",
      "area_sample",
      "nn_sample16",
      "subpixel_sample16",
      "area_sample16",
      "nn_sample_float",
      "subpixel_sample_float",
      "area_sample_float",
      "fill",
      "copy",
      "AEGP_GetEffectLayer",
      "AEGP_ConvertEffectToCompTime",
      "AEGP_GetLayerParentComp",
      "AEGP_GetCompNumLayers",
      "AEGP_GetCompLayerByIndex",
      "AEGP_GetLayerObjectType",
      "AEGP_IsVideoActive",
      "AEGP_GetLightType",
      "AEGP_SetLightType",
      "AEGP_GetLayerStreamValue",
      "AEGP_GetLayerToWorldXformFromView",
  };
  return names;
}

void Faults::MakeSuiteAbsent(const std::string& name, int32_t version) {
  std::lock_guard lock(mutex_);
  absent_.insert(SuiteKey{name, version});
}

void Faults::MakeSuitePresent(const std::string& name, int32_t version) {
  std::lock_guard lock(mutex_);
  absent_.erase(SuiteKey{name, version});
}

bool Faults::HidesSuite(const SuiteKey& key) const {
  std::lock_guard lock(mutex_);
  return absent_.count(key) != 0;
}

void Faults::HandSuiteWithError(const std::string& name, int32_t version, PF_Err error) {
  std::lock_guard lock(mutex_);
  handed_with_error_[SuiteKey{name, version}] = error;
}

std::optional<PF_Err> Faults::SuiteError(const SuiteKey& key) const {
  std::lock_guard lock(mutex_);
  const auto found = handed_with_error_.find(key);
  if (found == handed_with_error_.end()) {
    return std::nullopt;
  }
  return found->second;
}

void Faults::FailCall(const std::string& service, int k, PF_Err error) {
  std::lock_guard lock(mutex_);
  auto found = counts_.find(service);
  // A service not called yet has no entry in counts_ and starts from 0.
  const int64_t so_far = found == counts_.end() ? 0 : found->second;
  // The position is absolute: after 5 calls, k = 2 arms call 7. The original k is stored beside it
  // because Unfired reports that.
  armed_.push_back(Armed{service, so_far + k, k, error});
}

void Faults::FailAnyCall(int k, PF_Err error) {
  std::lock_guard lock(mutex_);
  // The empty service name marks a fault on any service, so its position is taken from the overall
  // count.
  armed_.push_back(Armed{"", all_count_ + k, k, error});
}

void Faults::FailWorldAllocation(int k) {
  // FailCall takes the mutex, so locking it here as well would deadlock.
  FailCall("PF_NewWorld", k, PF_Err_OUT_OF_MEMORY);
}

void Faults::Clear() {
  // The counts are left alone: Calls keeps its totals, and faults armed later still start from the
  // current position.
  std::lock_guard lock(mutex_);
  absent_.clear();
  handed_with_error_.clear();
  armed_.clear();
}

std::optional<PF_Err> Faults::Due(std::string_view service) {
  std::lock_guard lock(mutex_);
  // The map's transparent comparator allows a lookup by string_view, so a string is built only on
  // the first call of a service.
  auto found = counts_.find(service);
  if (found == counts_.end()) {
    found = counts_.emplace(std::string(service), 0).first;
  }
  // Both counts advance before the search, so the call being served is included and k = 1 hits the
  // very next call.
  const int64_t count = ++found->second;
  const int64_t all = ++all_count_;
  auto due = std::find_if(armed_.begin(), armed_.end(), [&](const Armed& armed) {
    return armed.service.empty() ? armed.at == all : armed.service == service && armed.at == count;
  });
  if (due == armed_.end()) {
    return std::nullopt;
  }
  const PF_Err error = due->error;
  // The error was copied out first, since erasing invalidates the iterator.
  armed_.erase(due);
  return error;
}

int64_t Faults::Calls(std::string_view service) const {
  std::lock_guard lock(mutex_);
  if (service.empty()) {
    return all_count_;
  }
  auto found = counts_.find(service);
  return found == counts_.end() ? 0 : found->second;
}

std::vector<std::pair<std::string, int64_t>> Faults::Unfired() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, int64_t>> unfired;
  for (const Armed& armed : armed_) {
    unfired.emplace_back(armed.service, armed.k);
  }
  return unfired;
}

}  // namespace simhost
