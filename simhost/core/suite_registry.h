// The suites the host offers, by name and version, each a pointer to its function table. The
// host's components register their tables when the host is built; a test may add or replace one.
// Thread-safe.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "simhost/core/suite_key.h"

namespace simhost {

class SuiteRegistry {
 public:
  void Register(const std::string& name, int32_t version, const void* table);
  void Unregister(const std::string& name, int32_t version);
  // The table, or null when no suite of that name and version is registered.
  const void* Find(const SuiteKey& key) const;

 private:
  mutable std::mutex mutex_;
  std::map<SuiteKey, const void*> tables_;
};

}  // namespace simhost
