// Suggestions for a mistyped name: the closest of a list of known names, compared without
// regard to letter case, or nothing when no known name is reasonably close.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plinket {

// The number of single-character insertions, deletions and substitutions between a and b,
// ignoring ASCII letter case.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The known name nearest to typed, if it is within about a third of the typed length.
std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& known);

// " (did you mean "X"?)" for the nearest known name, or an empty text.
std::string DidYouMean(std::string_view typed, const std::vector<std::string>& known);

}  // namespace plinket
