/*
 * Keeps the state of one call into an effect and lets callbacks find that call from the bare
 * reference they are given. The constructor claims a slot in a process-wide table, the destructor
 * frees it, and FindLiveCall scans the table without a lock. The input is either a world the call
 * owns or a shared one with a record of its own. Suites and checkouts are tallied under mutex_,
 * and Leftovers reports those still open.
 */
#include "simhost/core/call.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace simhost {
namespace {

// Every call alive in the process, so an effect reference is recognised by its value alone. The
// callbacks get nothing but the reference, and several hosts and frames may run at once; a
// handful of calls is alive at a time, and a lookup scans only up to the highest slot ever
// used, without a lock, since it runs for every sample of every pixel.
std::array<std::atomic<Call*>, Call::kMaxLiveCalls> live_calls{};
// One past the highest slot ever claimed. It is raised but not lowered, so freed slots below it
// are still scanned.
std::atomic<std::size_t> slots_used{0};

}  // namespace

Call::Call(CallHost& host, PF_Cmd command, uint64_t serial)
    : cmd(command), host_(&host), serial_(serial) {
  for (std::size_t slot = 0; slot < live_calls.size(); ++slot) {
    // Reset for each slot, because a failed exchange overwrites it with the slot's occupant. The
    // exchange finds and claims a free slot in one step, so two threads cannot take the same one.
    Call* free = nullptr;
    if (live_calls[slot].compare_exchange_strong(free, this, std::memory_order_acq_rel)) {
      std::size_t used = slots_used.load(std::memory_order_acquire);
      // Raises the mark only if it is lower: claiming slot 2 while it stands at 5 leaves 5. A
      // failed exchange reloads used, so the loop also ends once another thread has raised it far
      // enough.
      while (used < slot + 1 &&
             !slots_used.compare_exchange_weak(used, slot + 1, std::memory_order_acq_rel)) {
      }
      return;
    }
  }
  throw std::runtime_error("the simulated host runs too many calls at once");
}

Call::~Call() {
  const std::size_t used = slots_used.load(std::memory_order_acquire);
  for (std::size_t slot = 0; slot < used; ++slot) {
    // A fresh copy for each slot, since a failed exchange overwrites it; slots held by other calls
    // are left alone.
    Call* self = this;
    if (live_calls[slot].compare_exchange_strong(self, nullptr, std::memory_order_acq_rel)) {
      // After the slot is free: a lookup that still finds the call read the count before this.
      calls_ended_.fetch_add(1, std::memory_order_acq_rel);
      return;
    }
  }
}

Call* Call::FindLiveCall(PF_ProgPtr effect_ref, std::uint64_t ended) {
  if (effect_ref == nullptr) {
    return nullptr;
  }
  const std::size_t used = slots_used.load(std::memory_order_acquire);
  for (std::size_t slot = 0; slot < used; ++slot) {
    Call* call = live_calls[slot].load(std::memory_order_acquire);
    // Compares the reference by value and does not follow it, so one whose call has left the table
    // matches nothing unless a new call has the same address.
    if (call != nullptr && reinterpret_cast<PF_ProgPtr>(call) == effect_ref) {
      // Remembers the hit together with the caller's count of ended calls, so it can be recognised
      // as out of date once that count moves on. A miss leaves the previous entry in place.
      last_lookup_ = {effect_ref, call, &call->host(), ended};
      return call;
    }
  }
  return nullptr;
}

void Call::SetInputWorld(World world) {
  // One input at a time: each setter drops the other kind. input_record looks at the owned world
  // first, so a leftover one would hide a shared world.
  shared_input_.reset();
  input_world_.emplace(std::move(world));
  if (!param_defs.empty()) {
    param_defs[0].u.ld = *input_world_->def();
  }
}

void Call::SetSharedInputWorld(std::shared_ptr<const SharedWorld> world,
                               PF_RationalScale pixel_aspect_ratio) {
  input_world_.reset();
  shared_input_ = std::move(world);
  // The record is built for this call with its own pixel aspect ratio, so calls sharing a world
  // can differ in it. The world must not be null.
  shared_input_record_ = shared_input_->Record(pixel_aspect_ratio);
  if (!param_defs.empty()) {
    param_defs[0].u.ld = shared_input_record_;
  }
}

const PF_EffectWorld* Call::input_record() const {
  if (input_world_) {
    return input_world_->def();
  }
  // Points into this call, so the record lasts no longer than the call does; null means no input
  // has been set.
  return shared_input_ ? &shared_input_record_ : nullptr;
}

void Call::SetOutputWorld(World world) {
  output_world_.emplace(std::move(world));
  // Repointed after each emplace, which destroys the previous world and its record.
  output = output_world_->def();
}

void Call::NoteSuiteAcquired(const SuiteKey& key) {
  std::lock_guard lock(mutex_);
  ++held_suites_[key];
  // Keys are not removed on release, which is how NoteSuiteReleased tells a surplus release from
  // one of a suite this call did not acquire.
  acquired_suites_.insert(key);
}

Call::Release Call::NoteSuiteReleased(const SuiteKey& key) {
  std::lock_guard lock(mutex_);
  auto held = held_suites_.find(key);
  if (held != held_suites_.end() && held->second > 0) {
    --held->second;
    return Release::kHeld;
  }
  return acquired_suites_.count(key) != 0 ? Release::kAlreadyReleased : Release::kNeverAcquired;
}

void Call::NoteCheckout(const PF_ParamDef* def, PF_ParamIndex index, bool succeeded,
                        A_long what_time, A_u_long time_scale) {
  std::lock_guard lock(mutex_);
  checkouts_[def] = Checkout{index, succeeded, what_time, time_scale};
}

std::optional<Call::OpenCheckout> Call::FindCheckout(const PF_ParamDef* def) const {
  std::lock_guard lock(mutex_);
  const auto found = checkouts_.find(def);
  // A failed checkout is answered like a missing one, though its record remains for NoteCheckin.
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
  const bool succeeded = found->second.succeeded;
  // Erasing makes a second checkin of the same pointer come back as kUnknown.
  checkouts_.erase(found);
  return succeeded ? Checkin::kCheckedOut : Checkin::kFailedCheckout;
}

std::vector<std::string> Call::Leftovers() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> leftovers;
  for (const auto& [key, count] : held_suites_) {
    // Fully released suites remain in the map at zero and are skipped.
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
