/*
 * Keeps the declared parameters in one vector behind a mutex and hands out copies, so a caller's
 * copy does not follow later changes.
 */
#include "simhost/param_store.h"

namespace simhost {

void ParamStore::Clear() {
  std::lock_guard lock(mutex_);
  declared_.clear();
}

PF_ParamIndex ParamStore::Add(const PF_ParamDef& def) {
  std::lock_guard lock(mutex_);
  declared_.push_back(def);
  // The size after the append is the new index, because index 0 belongs to the input layer: the
  // first Add returns 1.
  return static_cast<PF_ParamIndex>(declared_.size());
}

A_long ParamStore::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<A_long>(declared_.size());
}

std::optional<PF_ParamDef> ParamStore::Declared(PF_ParamIndex index) const {
  std::lock_guard lock(mutex_);
  if (index < 1 || static_cast<std::size_t>(index) > declared_.size()) {
    return std::nullopt;
  }
  return declared_[static_cast<std::size_t>(index) - 1];
}

// Runs change with the mutex held, so change must not call back into the store.
bool ParamStore::Update(PF_ParamIndex index, const std::function<void(PF_ParamDef&)>& change) {
  std::lock_guard lock(mutex_);
  if (index < 1 || static_cast<std::size_t>(index) > declared_.size()) {
    return false;
  }
  change(declared_[static_cast<std::size_t>(index) - 1]);
  return true;
}

std::optional<PF_ParamDef> ParamStore::ValueAt(PF_ParamIndex index, A_long, A_long,
                                               A_u_long) const {
  // Without timelines every parameter holds one value at all times.
  return Declared(index);
}

}  // namespace simhost
