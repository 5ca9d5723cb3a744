/*
 * Counts what the host hands out and takes back, as pairs of totals that only grow, and stores the
 * violations it is told of. Report compares the two sides of each pair and writes a line for each
 * difference and each violation; Balanced only asks whether that text is empty. Nothing is reset,
 * so the totals cover the ledger's whole life.
 */
#include "simhost/instruments/ledger.h"

namespace simhost {

void Ledger::SuiteAcquired(const SuiteKey& key) {
  std::lock_guard lock(mutex_);
  ++suites_[key].acquired;
}

void Ledger::SuiteReleased(const SuiteKey& key) {
  std::lock_guard lock(mutex_);
  // The first mention of a key creates a zero balance, so a release without an acquire shows up in
  // Report as acquired 0, released 1.
  ++suites_[key].released;
}

void Ledger::WorldCreated() {
  std::lock_guard lock(mutex_);
  ++worlds_created_;
}

void Ledger::WorldDisposed() {
  std::lock_guard lock(mutex_);
  ++worlds_disposed_;
}

void Ledger::ParamCheckedOut() {
  std::lock_guard lock(mutex_);
  ++params_out_;
}

void Ledger::ParamCheckedIn() {
  std::lock_guard lock(mutex_);
  ++params_in_;
}

void Ledger::Violation(const std::string& what) {
  std::lock_guard lock(mutex_);
  violations_.push_back(what);
}

bool Ledger::Balanced() const {
  // Report locks the mutex itself, so it must not be held here.
  return Report().empty();
}

std::string Ledger::Report() const {
  std::lock_guard lock(mutex_);
  std::string report;
  for (const auto& [key, balance] : suites_) {
    if (balance.acquired != balance.released) {
      report += "suite " + key.Text() + ": acquired " + std::to_string(balance.acquired) +
                ", released " + std::to_string(balance.released) + "\n";
    }
  }
  if (worlds_created_ != worlds_disposed_) {
    report += "worlds: created " + std::to_string(worlds_created_) + ", disposed " +
              std::to_string(worlds_disposed_) + "\n";
  }
  if (params_out_ != params_in_) {
    report += "parameters: checked out " + std::to_string(params_out_) + ", checked in " +
              std::to_string(params_in_) + "\n";
  }
  // Violations are listed even when all totals match, so one is enough to make the ledger
  // unbalanced.
  for (const auto& violation : violations_) {
    report += "violation: " + violation + "\n";
  }
  return report;
}

Ledger::SuiteBalance Ledger::Suite(const SuiteKey& key) const {
  std::lock_guard lock(mutex_);
  auto found = suites_.find(key);
  // An unknown suite answers zeros without being added to the map.
  return found == suites_.end() ? SuiteBalance{} : found->second;
}

int Ledger::SuitesHeld() const {
  std::lock_guard lock(mutex_);
  int held = 0;
  for (const auto& entry : suites_) {
    held += entry.second.acquired - entry.second.released;
  }
  return held;
}

int Ledger::WorldsCreated() const {
  std::lock_guard lock(mutex_);
  return worlds_created_;
}

int Ledger::WorldsDisposed() const {
  std::lock_guard lock(mutex_);
  return worlds_disposed_;
}

int Ledger::ParamsCheckedOut() const {
  std::lock_guard lock(mutex_);
  return params_out_;
}

int Ledger::ParamsCheckedIn() const {
  std::lock_guard lock(mutex_);
  return params_in_;
}

std::vector<std::string> Ledger::Violations() const {
  std::lock_guard lock(mutex_);
  return violations_;
}

}  // namespace simhost
