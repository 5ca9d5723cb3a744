// A value of a composition layer that may change over time: a constant, or keyframes at
// composition times in seconds with linear interpolation between them, held before the first
// keyframe and after the last.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace simhost {

inline double Lerp(double a, double b, double t) {
  return a + (b - a) * t;
}

template <typename T>
struct StreamKeyframe {
  double seconds = 0.0;
  T value{};
};

// T needs a Lerp(a, b, t) beside it (or the one for double above).
template <typename T>
class Animated {
 public:
  // Implicit, so a constant reads as a plain value: `streams.intensity = 50.0;`.
  Animated(T constant = T{}) : keys_{{0.0, std::move(constant)}} {}

  void Set(T constant) { keys_ = {{0.0, std::move(constant)}}; }
  // So a braced value sets a constant too: `transform.orientation = {0, 0, 90};`.
  Animated& operator=(T constant) {
    Set(std::move(constant));
    return *this;
  }
  // Throws std::invalid_argument for no keyframes or times that do not strictly increase.
  void SetKeyframes(std::vector<StreamKeyframe<T>> keys) {
    if (keys.empty()) {
      throw std::invalid_argument("an animated value needs at least one keyframe");
    }
    for (std::size_t i = 1; i < keys.size(); ++i) {
      if (!(keys[i - 1].seconds < keys[i].seconds)) {
        throw std::invalid_argument("keyframe times must strictly increase");
      }
    }
    keys_ = std::move(keys);
  }
  bool animated() const { return keys_.size() > 1; }
  const std::vector<StreamKeyframe<T>>& keyframes() const { return keys_; }

  T At(double seconds) const {
    if (keys_.size() == 1 || seconds <= keys_.front().seconds) {
      return keys_.front().value;
    }
    if (seconds >= keys_.back().seconds) {
      return keys_.back().value;
    }
    const auto after =
        std::upper_bound(keys_.begin(), keys_.end(), seconds,
                         [](double s, const StreamKeyframe<T>& k) { return s < k.seconds; });
    const StreamKeyframe<T>& b = *after;
    const StreamKeyframe<T>& a = *(after - 1);
    return Lerp(a.value, b.value, (seconds - a.seconds) / (b.seconds - a.seconds));
  }

 private:
  std::vector<StreamKeyframe<T>> keys_;
};

}  // namespace simhost
