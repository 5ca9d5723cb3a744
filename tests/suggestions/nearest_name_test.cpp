// The nearest known name to a mistyped one, which messages offer as "did you mean".
#include "suggestions/nearest_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plinket {
namespace {

TEST(NearestNameSuggestion, SuggestsCloseNamesOnly) {
  const std::vector<std::string> names = {"Drip Rate", "Displacement", "Light Color"};
  EXPECT_EQ(NearestName("drip rat", names), "Drip Rate");
  EXPECT_EQ(NearestName("Light Colour", names), "Light Color");
  EXPECT_EQ(NearestName("Gamma", names), std::nullopt);
}

}  // namespace
}  // namespace plinket
