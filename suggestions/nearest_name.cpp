/*
 * Finds the known name closest to a typed one and words it as a hint. DidYouMean asks NearestName,
 * which measures every known name with EditDistance and rejects a winner that is too far off.
 */
#include "suggestions/nearest_name.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace plinket {

namespace {

// Without the unsigned cast, a negative char would be undefined behaviour in tolower.
char Fold(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

std::size_t EditDistance(std::string_view a, std::string_view b) {
  // One row serves the whole table: entering pass i, row[j] is the distance from a's first i - 1
  // characters to b's first j.
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before the overwrite, as the next column's diagonal.
      const std::size_t above = row[j];
      const std::size_t substitution = diagonal + (Fold(a[i - 1]) == Fold(b[j - 1]) ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& known) {
  std::optional<std::string> best;
  std::size_t best_distance = 0;
  for (const std::string& name : known) {
    const std::size_t distance = EditDistance(typed, name);
    // Strictly less, so the earliest of equally near names wins.
    if (!best || distance < best_distance) {
      best = name;
      best_distance = distance;
    }
  }
  // Beyond this the "suggestion" is a different word, which misleads more than it helps.
  const std::size_t limit = std::max<std::size_t>(2, (typed.size() + 2) / 3);
  // Four typed characters allow 2 edits, ten allow (10 + 2) / 3 = 4.
  if (best && best_distance <= limit) {
    return best;
  }
  return std::nullopt;
}

std::string DidYouMean(std::string_view typed, const std::vector<std::string>& known) {
  const std::optional<std::string> nearest = NearestName(typed, known);
  return nearest ? " (did you mean \"" + *nearest + "\"?)" : std::string();
}

}  // namespace plinket
