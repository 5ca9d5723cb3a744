/*
 * Stores each suite's table as a bare pointer that it never frees, with one mutex around every
 * access to the map.
 */
#include "simhost/core/suite_registry.h"

namespace simhost {

void SuiteRegistry::Register(const std::string& name, int32_t version, const void* table) {
  std::lock_guard lock(mutex_);
  // Registering the same name and version again replaces the earlier table.
  tables_[SuiteKey{name, version}] = table;
}

void SuiteRegistry::Unregister(const std::string& name, int32_t version) {
  std::lock_guard lock(mutex_);
  tables_.erase(SuiteKey{name, version});
}

const void* SuiteRegistry::Find(const SuiteKey& key) const {
  std::lock_guard lock(mutex_);
  auto found = tables_.find(key);
  return found == tables_.end() ? nullptr : found->second;
}

}  // namespace simhost
