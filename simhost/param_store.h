// The parameter set the effect declared with add_param (the host's index 1 onward; index 0, the
// input layer, the host supplies per call), and the values tests give them. ValueAt is the one
// place a value at a time is looked up, so keyframed timelines can take it over. Thread-safe.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "hostapi/pf_entry.h"

namespace simhost {

class ParamStore {
 public:
  void Clear();
  // Appends a declared parameter and returns its index in the parameter array.
  PF_ParamIndex Add(const PF_ParamDef& def);
  // Number of declared parameters, the input layer not included.
  A_long Count() const;
  // The definition as declared (with any value a test set), for index 1..Count().
  std::optional<PF_ParamDef> Declared(PF_ParamIndex index) const;
  // Lets a test change a declared parameter, typically its value; false for an unknown index.
  bool Update(PF_ParamIndex index, const std::function<void(PF_ParamDef&)>& change);

  // The parameter at index as it stands at what_time (in units of 1/time_scale seconds);
  // empty for an index the effect never declared.
  std::optional<PF_ParamDef> ValueAt(PF_ParamIndex index, A_long what_time, A_long time_step,
                                     A_u_long time_scale) const;

 private:
  mutable std::mutex mutex_;
  std::vector<PF_ParamDef> declared_;
};

}  // namespace simhost
