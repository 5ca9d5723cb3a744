/*
 * Holds one pair of flag words per control, in the order of the declared set, and answers display
 * questions from single bits of them. Declare replaces the whole list and Update overwrites one
 * entry, while the queries read through Find. Each of these public methods takes the mutex itself.
 */
#include "simhost/params/param_ui_state.h"

namespace simhost {

void ParamUiState::Declare(const std::vector<PF_ParamDef>& declared) {
  // The new list is built before the lock is taken, so readers wait only for the move.
  std::vector<Look> looks;
  looks.reserve(declared.size());
  for (const PF_ParamDef& def : declared) {
    looks.push_back({def.ui_flags, def.flags});
  }
  const std::lock_guard lock(mutex_);
  looks_ = std::move(looks);
}

bool ParamUiState::Update(PF_ParamIndex index, const PF_ParamDef& def) {
  const std::lock_guard lock(mutex_);
  if (index < 0 || static_cast<std::size_t>(index) >= looks_.size()) {
    return false;
  }
  looks_[static_cast<std::size_t>(index)] = {def.ui_flags, def.flags};
  return true;
}

// Takes no lock: the caller must hold mutex_ and keep it while using the pointer, because Declare
// replaces the vector behind it.
const ParamUiState::Look* ParamUiState::Find(PF_ParamIndex index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= looks_.size()) {
    return nullptr;
  }
  return &looks_[static_cast<std::size_t>(index)];
}

bool ParamUiState::Enabled(PF_ParamIndex index) const {
  const std::lock_guard lock(mutex_);
  const Look* look = Find(index);
  return look != nullptr && (look->ui_flags & PF_PUI_DISABLED) == 0;
}

bool ParamUiState::Disabled(PF_ParamIndex index) const {
  const std::lock_guard lock(mutex_);
  const Look* look = Find(index);
  // Not the negation of Enabled, since both give false when Find returns null.
  return look != nullptr && (look->ui_flags & PF_PUI_DISABLED) != 0;
}

bool ParamUiState::Collapsed(PF_ParamIndex index) const {
  const std::lock_guard lock(mutex_);
  const Look* look = Find(index);
  return look != nullptr && (look->flags & PF_ParamFlag_COLLAPSE_TWIRLY) != 0;
}

PF_ParamUIFlags ParamUiState::ui_flags(PF_ParamIndex index) const {
  const std::lock_guard lock(mutex_);
  const Look* look = Find(index);
  return look != nullptr ? look->ui_flags : 0;
}

PF_ParamFlags ParamUiState::flags(PF_ParamIndex index) const {
  const std::lock_guard lock(mutex_);
  const Look* look = Find(index);
  return look != nullptr ? look->flags : 0;
}

}  // namespace simhost
