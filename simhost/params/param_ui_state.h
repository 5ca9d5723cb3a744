// How the host shows each control to the user: enabled or disabled, twirly collapsed or open.
// A control starts as the effect declared it and changes only when the effect calls
// PF_UpdateParamUI, whose definition's ui_flags and flags the host takes over. Thread-safe.
#pragma once

#include <mutex>
#include <vector>

#include "hostapi/pf_params.h"

namespace simhost {

class ParamUiState {
 public:
  void Declare(const std::vector<PF_ParamDef>& declared);
  // False for an index outside the declared set.
  bool Update(PF_ParamIndex index, const PF_ParamDef& def);

  // An index outside the declared set is neither enabled, disabled nor collapsed.
  bool Enabled(PF_ParamIndex index) const;
  bool Disabled(PF_ParamIndex index) const;
  bool Collapsed(PF_ParamIndex index) const;
  PF_ParamUIFlags ui_flags(PF_ParamIndex index) const;
  PF_ParamFlags flags(PF_ParamIndex index) const;

 private:
  struct Look {
    PF_ParamUIFlags ui_flags = 0;
    PF_ParamFlags flags = 0;
  };
  const Look* Find(PF_ParamIndex index) const;

  mutable std::mutex mutex_;
  std::vector<Look> looks_;
};

}  // namespace simhost
