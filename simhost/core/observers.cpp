/*
 * Holds the attached instruments in a fixed array of slots and passes the host's events to them in
 * slot order. Two counts beside the slots give quick answers: with nothing attached the plain
 * events return at once, and with nobody watching calls no service record is built. Service calls
 * reach the watching instruments alone; the other events reach whatever is attached.
 */
#include "simhost/core/observers.h"

#include <stdexcept>

namespace simhost {

void Observers::Attach(HostObserver& observer) {
  // The whole array is searched before a slot is taken, since an earlier Detach may have left a
  // gap ahead of this observer.
  for (const std::atomic<HostObserver*>& slot : slots_) {
    if (slot.load(std::memory_order_acquire) == &observer) {
      throw std::logic_error("an instrument attached to the host twice");
    }
  }
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].load(std::memory_order_acquire) == nullptr) {
      // Written before the pointer is stored with release, so a thread that loads the pointer with
      // acquire also sees its flag.
      slot_watches_[i] = observer.WatchesCalls();
      slots_[i].store(&observer, std::memory_order_release);
      attached_.fetch_add(1, std::memory_order_acq_rel);
      if (slot_watches_[i]) {
        watching_.fetch_add(1, std::memory_order_acq_rel);
      }
      return;
    }
  }
  throw std::logic_error("the host holds no more instruments");
}

void Observers::Detach(HostObserver& observer) {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].load(std::memory_order_acquire) == &observer) {
      // The answer kept at Attach decides, not a new question, so the count drops by exactly what
      // it rose. The emptied slot is reused first: with A and B in slots 0 and 1, detaching A and
      // attaching C puts C ahead of B.
      if (slot_watches_[i]) {
        watching_.fetch_sub(1, std::memory_order_acq_rel);
      }
      attached_.fetch_sub(1, std::memory_order_acq_rel);
      slots_[i].store(nullptr, std::memory_order_release);
      return;
    }
  }
}

std::optional<PF_Err> Observers::Due(std::string_view service) {
  std::optional<PF_Err> due;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    HostObserver* observer = slots_[i].load(std::memory_order_acquire);
    if (observer != nullptr && slot_watches_[i]) {
      const std::optional<PF_Err> answer = observer->Due(service);
      // No early exit: later instruments must still count this call, though the lowest slot's
      // error wins.
      if (!due) {
        due = answer;
      }
    }
  }
  return due;
}

void Observers::Served(std::string_view service, uint64_t call_serial, ServiceArgs args,
                       PF_Err result) {
  if (!watching_calls()) {
    return;
  }
  const ServedCall served{service, std::move(args.text), std::move(args.ints), result, call_serial};
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    HostObserver* observer = slots_[i].load(std::memory_order_acquire);
    if (observer != nullptr && slot_watches_[i]) {
      observer->Served(served);
    }
  }
}

bool Observers::HidesSuite(const SuiteKey& key) const {
  bool hidden = false;
  // Once one instrument hides the suite, the rest are not asked.
  TellEach([&](const HostObserver& o) { hidden = hidden || o.HidesSuite(key); });
  return hidden;
}

std::optional<PF_Err> Observers::SuiteError(const SuiteKey& key) const {
  std::optional<PF_Err> error;
  TellEach([&](const HostObserver& o) {
    if (!error) {
      error = o.SuiteError(key);
    }
  });
  return error;
}

void Observers::SuiteAcquired(const SuiteKey& key) {
  TellEach([&](HostObserver& o) { o.SuiteAcquired(key); });
}

void Observers::SuiteReleased(const SuiteKey& key) {
  TellEach([&](HostObserver& o) { o.SuiteReleased(key); });
}

void Observers::WorldCreated() {
  TellEach([](HostObserver& o) { o.WorldCreated(); });
}

void Observers::WorldDisposed() {
  TellEach([](HostObserver& o) { o.WorldDisposed(); });
}

void Observers::WorldGivenBack(const PF_EffectWorld& world) {
  TellEach([&](HostObserver& o) { o.WorldGivenBack(world); });
}

void Observers::ParamCheckedOut() {
  TellEach([](HostObserver& o) { o.ParamCheckedOut(); });
}

void Observers::ParamCheckedIn() {
  TellEach([](HostObserver& o) { o.ParamCheckedIn(); });
}

void Observers::Violation(const std::string& what) {
  TellEach([&](HostObserver& o) { o.Violation(what); });
}

}  // namespace simhost
