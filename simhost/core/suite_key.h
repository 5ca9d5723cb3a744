// A host suite's identity: its name and version, as the basic suite is asked for it.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace simhost {

struct SuiteKey {
  std::string name;
  int32_t version = 0;

  auto operator<=>(const SuiteKey&) const = default;
  std::string Text() const { return name + " v" + std::to_string(version); }
};

}  // namespace simhost
