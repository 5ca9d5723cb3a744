/*
 * Keeps a growing list of host calls under one mutex. Served turns a notification into a
 * LoggedCall and passes it to Record, which appends it; the queries scan the list from the front,
 * so their results keep its order. They hand back copies, so a caller can go on reading while
 * other threads append or Clear empties the list.
 */
#include "simhost/instruments/call_log.h"

namespace simhost {

void CallLog::Served(const ServedCall& call) {
  // No lock is taken here, because Record takes the mutex and it is not recursive.
  Record(
      LoggedCall{std::string(call.service), call.text, call.ints, call.result, call.call_serial});
}

void CallLog::Record(LoggedCall entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
}

std::vector<LoggedCall> CallLog::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<LoggedCall> CallLog::Of(std::string_view service) const {
  std::lock_guard lock(mutex_);
  std::vector<LoggedCall> found;
  for (const auto& entry : entries_) {
    if (entry.service == service) {
      found.push_back(entry);
    }
  }
  return found;
}

std::size_t CallLog::Count(std::string_view service) const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const auto& entry : entries_) {
    count += entry.service == service ? 1 : 0;
  }
  return count;
}

std::size_t CallLog::Count(std::string_view service, std::string_view text) const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const auto& entry : entries_) {
    count += entry.service == service && entry.text == text ? 1 : 0;
  }
  return count;
}

std::vector<std::string> CallLog::Services() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> services;
  services.reserve(entries_.size());
  for (const auto& entry : entries_) {
    services.push_back(entry.service);
  }
  return services;
}

void CallLog::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace simhost
