/*
 * Keeps the state of one call into an effect: its input and output worlds, and a ledger of
 * acquired suites and checked-out parameters. FromEffectRef turns the reference the effect holds
 * back into the call, since the reference is the call's own address. The Note methods update the
 * ledger under mutex_, and Leftovers reads it to report what was not given back.
 */
#include "simhost/call.h"

namespace simhost {

Call::Call(Host& host, PF_Cmd command, uint64_t serial)
    : cmd(command), host_(&host), serial_(serial) {}

Call* Call::FromEffectRef(PF_ProgPtr effect_ref) {
  if (effect_ref == nullptr) {
    return nullptr;
  }
  Call* call = reinterpret_cast<Call*>(effect_ref);
  return call->magic_ == kMagic ? call : nullptr;
}

void Call::SetInputWorld(World world) {
  input_world_.emplace(std::move(world));
  // Parameter 0 carries a copy of the input world's record, so param_defs must be filled before
  // this call for the copy to be made.
  if (!param_defs.empty()) {
    param_defs[0].u.ld = *input_world_->def();
  }
}

void Call::SetOutputWorld(World world) {
  output_world_.emplace(std::move(world));
  output = output_world_->def();
}

void Call::NoteSuiteAcquired(const SuiteKey& key) {
  std::lock_guard lock(mutex_);
  ++held_suites_[key];
  acquired_suites_.insert(key);
}

Call::Release Call::NoteSuiteReleased(const SuiteKey& key) {
  std::lock_guard lock(mutex_);
  auto held = held_suites_.find(key);
  // The entry stays at zero instead of being erased. Acquire once and release twice, and the
  // answers are kHeld, then kAlreadyReleased; a key not in acquired_suites_ gives kNeverAcquired.
  if (held != held_suites_.end() && held->second > 0) {
    --held->second;
    return Release::kHeld;
  }
  return acquired_suites_.count(key) != 0 ? Release::kAlreadyReleased : Release::kNeverAcquired;
}

void Call::NoteCheckout(const PF_ParamDef* def, PF_ParamIndex index, bool succeeded,
                        A_long what_time, A_u_long time_scale) {
  std::lock_guard lock(mutex_);
  // Failed checkouts are recorded too, so that NoteCheckin can tell them from a pointer it has no
  // record of.
  checkouts_[def] = Checkout{index, succeeded, what_time, time_scale};
}

std::optional<Call::OpenCheckout> Call::FindCheckout(const PF_ParamDef* def) const {
  std::lock_guard lock(mutex_);
  const auto found = checkouts_.find(def);
  if (found == checkouts_.end() || !found->second.succeeded) {
    return std::nullopt;
  }
  return OpenCheckout{found->second.index, found->second.what_time, found->second.time_scale};
}

Call::Checkin Call::NoteCheckin(const PF_ParamDef* def, PF_ParamIndex* index) {
  std::lock_guard lock(mutex_);
  auto found = checkouts_.find(def);
  if (found == checkouts_.end()) {
    return Checkin::kUnknown;
  }
  *index = found->second.index;
  // Read before the erase, which invalidates the iterator.
  const bool succeeded = found->second.succeeded;
  checkouts_.erase(found);
  return succeeded ? Checkin::kCheckedOut : Checkin::kFailedCheckout;
}

std::vector<std::string> Call::Leftovers() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> leftovers;
  for (const auto& [key, count] : held_suites_) {
    if (count > 0) {
      leftovers.push_back("suite " + key.Text() + " acquired " + std::to_string(count) +
                          " time(s) more than released");
    }
  }
  for (const auto& [def, checkout] : checkouts_) {
    if (checkout.succeeded) {
      leftovers.push_back("parameter " + std::to_string(checkout.index) +
                          " checked out and never checked in");
    }
  }
  return leftovers;
}

}  // namespace simhost
