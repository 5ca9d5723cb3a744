/*
 * Stores for each control a default, a constant value and optional keyframes, and computes the
 * value at a given time from them. Declare builds the set; SetValue and SetKeyframes pass input
 * through Accept before storing it; ValueAt, FloatColorAt and Checkout read through At. Values are
 * kept as up to four doubles in layer units and reach the host's fixed-point and 8-bit forms only
 * in Checkout. Public methods take the mutex and the private helpers rely on it being held, so a
 * helper must not call a public method.
 */
#include "simhost/params/param_timelines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>

namespace simhost {
namespace {

// One in 16.16 fixed point: 1.5 is stored as 98304.
constexpr double kFixedOne = 65536.0;
constexpr double kFixedLow = static_cast<double>(std::numeric_limits<PF_Fixed>::min());
constexpr double kFixedHigh = static_cast<double>(std::numeric_limits<PF_Fixed>::max());

// Rounds to the nearest step instead of cutting off: 0.1 becomes 6553.6, then 6554. The result
// stays a double so that it can be compared with the limits before any cast.
double ScaledToFixed(double value) {
  return std::round(value * kFixedOne);
}

// Whether a value survives the trip to 16.16 fixed point (about -32768 to 32768) unclamped.
bool FitsFixed(double value) {
  // 32768 scales to 2147483648, one step past the highest value, and does not fit.
  const double scaled = ScaledToFixed(value);
  return scaled >= kFixedLow && scaled <= kFixedHigh;
}

// Clamps before the cast, because casting a double beyond the integer's range is undefined.
PF_Fixed FixedFrom(double value) {
  return static_cast<PF_Fixed>(std::clamp(ScaledToFixed(value), kFixedLow, kFixedHigh));
}

// A time of 60 at scale 24 is 2.5 seconds. Scale 0 gives time 0 instead of a division by zero.
double Seconds(A_long time, A_u_long time_scale) {
  return time_scale == 0 ? 0.0 : static_cast<double>(time) / static_cast<double>(time_scale);
}

double FromFixed(PF_Fixed value) {
  return static_cast<double>(value) / kFixedOne;
}

// 0.5 becomes 127.5 and rounds to 128; 1.2 becomes 306 and is clamped to 255.
A_u_char ByteFrom(double channel) {
  return static_cast<A_u_char>(std::clamp(std::round(channel * 255.0), 0.0, 255.0));
}

// For messages only: the stream's default of six significant digits shows the highest fixed value,
// 32767.99998, as 32768.
std::string Number(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

std::string FixedRangeText() {
  return Number(FromFixed(std::numeric_limits<PF_Fixed>::min())) + " to " +
         Number(FromFixed(std::numeric_limits<PF_Fixed>::max()));
}

std::string NameOf(const PF_ParamDef& def, PF_ParamIndex index) {
  return def.name[0] != '\0' ? std::string(def.name) : "parameter " + std::to_string(index);
}

std::vector<std::string> SplitChoices(const std::string& names) {
  std::vector<std::string> choices;
  std::size_t start = 0;
  // The test includes start == names.size() so that the piece after a final bar is kept: "A|"
  // gives "A" and "". Keeping empty pieces also keeps positions in step with the 1-based choice
  // numbers.
  while (start <= names.size()) {
    const std::size_t bar = names.find('|', start);
    const std::size_t end = bar == std::string::npos ? names.size() : bar;
    choices.push_back(names.substr(start, end - start));
    start = end + 1;
  }
  return choices;
}

std::string ChoiceList(const std::string& names) {
  std::string list;
  for (const std::string& choice : SplitChoices(names)) {
    list += (list.empty() ? "" : ", ") + choice;
  }
  return list;
}

// A popup's value is a choice number, and a number between two choices has no meaning, so At holds
// it from key to key.
bool Interpolates(PF_ParamType type) {
  return type != PF_Param_POPUP;
}

const char* KindText(PF_ParamType type) {
  switch (type) {
    case PF_Param_FIX_SLIDER:
      return "a number";
    case PF_Param_ANGLE:
      return "an angle in degrees";
    case PF_Param_POPUP:
      return "a choice";
    case PF_Param_COLOR:
      return "a colour";
    case PF_Param_POINT:
      return "a point in layer pixels";
    default:
      return "no value";
  }
}

}  // namespace

// Decides which controls Accept and SetKeyframes will take. A type added here also needs its case
// in the switches of Declare, Accept, SetFromDefinition, ToValue and Checkout.
bool HasValue(PF_ParamType type) {
  switch (type) {
    case PF_Param_FIX_SLIDER:
    case PF_Param_ANGLE:
    case PF_Param_POPUP:
    case PF_Param_COLOR:
    case PF_Param_POINT:
      return true;
    default:
      return false;
  }
}

// Replaces the whole set, dropping values and keyframes. The new controls are built before the
// lock is taken and moved in at the end, so other threads see either the old set or the new one.
void ParamTimelines::Declare(const std::vector<PF_ParamDef>& declared, A_long layer_width,
                             A_long layer_height) {
  std::vector<Control> controls;
  controls.reserve(declared.size());
  for (const PF_ParamDef& def : declared) {
    Control control{def, {}, {}, {}, {}};
    Sample& start = control.dephault;
    switch (def.param_type) {
      case PF_Param_FIX_SLIDER:
        start.v[0] = FromFixed(def.u.fd.dephault);
        break;
      case PF_Param_ANGLE:
        start.v[0] = FromFixed(def.u.ad.dephault);
        break;
      case PF_Param_POPUP:
        start.v[0] = def.u.pd.dephault;
        // The text is copied because the pointer belongs to whoever declared the parameter and may
        // not outlive the declaration.
        if (def.u.pd.names != nullptr) {
          control.choices = def.u.pd.names;
        }
        // Cleared so that the borrowed pointer is not handed out later; Declaration and Checkout
        // fill in one to the copied text.
        control.def.u.pd.names = nullptr;
        break;
      case PF_Param_COLOR:
        // Colours are held in the order alpha, red, green, blue, which Accept, SetFromDefinition,
        // ToValue and Checkout all depend on.
        start.v[0] = def.u.cd.dephault.alpha / 255.0;
        start.v[1] = def.u.cd.dephault.red / 255.0;
        start.v[2] = def.u.cd.dephault.green / 255.0;
        start.v[3] = def.u.cd.dephault.blue / 255.0;
        break;
      case PF_Param_POINT:
        // The declared default is a percentage of the layer's size.
        start.v[0] = FromFixed(def.u.td.x_dephault) * layer_width / 100.0;
        // A default of 50 on a layer 1080 high becomes 540. It is worked out once here, so a later
        // change of the layer's size does not move the point.
        start.v[1] = FromFixed(def.u.td.y_dephault) * layer_height / 100.0;
        break;
      default:
        break;
    }
    // The default is kept beside the working value so that Reset can restore it.
    control.constant = start;
    controls.push_back(std::move(control));
  }
  const std::lock_guard lock(mutex_);
  controls_ = std::move(controls);
}

bool ParamTimelines::declared() const {
  const std::lock_guard lock(mutex_);
  return !controls_.empty();
}

PF_ParamIndex ParamTimelines::size() const {
  const std::lock_guard lock(mutex_);
  return static_cast<PF_ParamIndex>(controls_.size());
}

// The caller must hold mutex_. Returns an index valid for controls_ or throws, so callers can use
// it without a further check.
PF_ParamIndex ParamTimelines::FindIndex(const ParamRef& param) const {
  // A set of one entry holds just the input layer, so asking for a name or an index from 1 gets a
  // clearer message than a failed search.
  if (controls_.size() <= 1 && (param.by_name() || param.index() >= 1)) {
    throw ParamError("the effect has declared no parameters yet");
  }
  if (!param.by_name()) {
    if (param.index() < 0 || param.index() >= static_cast<PF_ParamIndex>(controls_.size())) {
      throw ParamError("no parameter at index " + std::to_string(param.index()) +
                       " (the effect has " + std::to_string(controls_.size()) + ")");
    }
    return param.index();
  }
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    // An empty name matches nothing, so unnamed controls can be reached by index only. Among equal
    // names the first declared wins.
    if (!param.name().empty() && param.name() == controls_[i].def.name) {
      return static_cast<PF_ParamIndex>(i);
    }
  }
  throw ParamError("no parameter named \"" + param.name() + "\"");
}

// The reference holds only while the caller keeps mutex_, since Declare replaces the vector.
const ParamTimelines::Control& ParamTimelines::Find(const ParamRef& param) const {
  return controls_[static_cast<std::size_t>(FindIndex(param))];
}

PF_ParamIndex ParamTimelines::IndexOf(const ParamRef& param) const {
  const std::lock_guard lock(mutex_);
  return FindIndex(param);
}

PF_ParamDef ParamTimelines::Declaration(const ParamRef& param) const {
  const std::lock_guard lock(mutex_);
  const Control& control = Find(param);
  PF_ParamDef def = control.def;
  if (def.param_type == PF_Param_POPUP) {
    // Points into the stored control, so the returned definition's names are good only until the
    // next Declare.
    def.u.pd.names = control.choices.c_str();
  }
  return def;
}

std::vector<std::string> ParamTimelines::Choices(const ParamRef& param) const {
  const std::lock_guard lock(mutex_);
  const Control& control = Find(param);
  if (control.def.param_type != PF_Param_POPUP) {
    return {};
  }
  return SplitChoices(control.choices);
}

// Checks a value against the control and returns the sample to store, changing nothing itself.
// That lets callers finish all checks before they touch the control. Throws ParamError with the
// control's name when the value is of the wrong kind or out of range.
ParamTimelines::Sample ParamTimelines::Accept(const Control& control,
                                              const ControlValue& value) const {
  const PF_ParamDef& def = control.def;
  // Works out the index from the element's address, so control must be an element of controls_ and
  // not a copy.
  const PF_ParamIndex index = static_cast<PF_ParamIndex>(&control - controls_.data());
  const std::string name = NameOf(def, index);
  const auto refuse = [&](const std::string& why) -> ParamError {
    return ParamError(name + ": " + why);
  };
  if (!HasValue(def.param_type)) {
    throw refuse("has no value to set");
  }
  const std::string wants = std::string("takes ") + KindText(def.param_type);
  Sample sample;
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER:
    case PF_Param_ANGLE: {
      const double* number = value.number();
      if (number == nullptr) {
        throw refuse(wants);
      }
      if (!std::isfinite(*number)) {
        throw refuse(Number(*number) + " is not a finite number");
      }
      // Slider and angle keep their limits in different union members, so the type decides which
      // is read.
      const PF_Fixed valid_min =
          def.param_type == PF_Param_ANGLE ? def.u.ad.valid_min : def.u.fd.valid_min;
      const PF_Fixed valid_max =
          def.param_type == PF_Param_ANGLE ? def.u.ad.valid_max : def.u.fd.valid_max;
      // An angle without a valid range turns freely.
      const bool bounded =
          def.param_type == PF_Param_FIX_SLIDER || valid_min != 0 || valid_max != 0;
      // An unbounded angle still reaches the effect as 16.16; past that it would arrive clamped.
      if (!bounded && !FitsFixed(*number)) {
        throw refuse(Number(*number) + " is outside the range a host value holds, " +
                     FixedRangeText());
      }
      // The limits are compared in fixed point so that a value equal to a limit passes. A maximum
      // of 0.7 stored as 45875 is really 0.699997; 0.7 also rounds to 45875 and is accepted, where
      // comparing doubles would refuse it.
      const PF_Fixed fixed = FixedFrom(*number);
      if (bounded && (fixed < valid_min || fixed > valid_max)) {
        throw refuse(Number(*number) + " is outside its valid range " +
                     Number(FromFixed(valid_min)) + " to " + Number(FromFixed(valid_max)));
      }
      // Stored unrounded; Checkout rounds to fixed point when the effect asks.
      sample.v[0] = *number;
      break;
    }
    case PF_Param_POPUP: {
      const std::vector<std::string> choices = SplitChoices(control.choices);
      double choice = 0;
      if (const std::string* text = value.choice()) {
        const auto found = std::find(choices.begin(), choices.end(), *text);
        if (found == choices.end()) {
          throw refuse("no choice \"" + *text + "\" (choices: " + ChoiceList(control.choices) +
                       ")");
        }
        // Choices count from 1, so a match at position 0 is choice 1.
        choice = static_cast<double>(found - choices.begin() + 1);
      } else if (const double* number = value.number()) {
        // The floor test refuses fractions such as 1.5 and also NaN, which is unequal even to
        // itself.
        if (*number != std::floor(*number) || *number < 1 || *number > def.u.pd.num_choices) {
          throw refuse(Number(*number) + " is not a choice: choices are 1 to " +
                       std::to_string(def.u.pd.num_choices) + " (" + ChoiceList(control.choices) +
                       ")");
        }
        choice = *number;
      } else {
        throw refuse(wants);
      }
      sample.v[0] = choice;
      break;
    }
    case PF_Param_COLOR: {
      const PF_PixelFloat* color = value.color();
      if (color == nullptr) {
        throw refuse(wants);
      }
      const float channels[4] = {color->alpha, color->red, color->green, color->blue};
      for (int c = 0; c < 4; ++c) {
        // Channels below 0 or above 1 are allowed; only infinities and NaN are refused.
        if (!std::isfinite(channels[c])) {
          throw refuse("colour channels must be finite numbers");
        }
        sample.v[c] = channels[c];
      }
      break;
    }
    case PF_Param_POINT: {
      const LayerPoint* point = value.point();
      if (point == nullptr) {
        throw refuse(wants);
      }
      if (!std::isfinite(point->x) || !std::isfinite(point->y)) {
        throw refuse("point coordinates must be finite numbers");
      }
      if (!FitsFixed(point->x) || !FitsFixed(point->y)) {
        throw refuse("point coordinates must lie within " + FixedRangeText() + " layer pixels");
      }
      sample.v[0] = point->x;
      sample.v[1] = point->y;
      break;
    }
    default:
      break;
  }
  return sample;
}

void ParamTimelines::SetValue(const ParamRef& param, const ControlValue& value) {
  const std::lock_guard lock(mutex_);
  Control& control = controls_[static_cast<std::size_t>(FindIndex(param))];
  // Accept throws before the assignment, so a refused value leaves both the constant and the
  // keyframes as they were.
  control.constant = Accept(control, value);
  // At prefers keyframes to the constant, so old ones left here would hide the new value.
  control.keys.clear();
}

void ParamTimelines::SetKeyframes(const ParamRef& param, const std::vector<Keyframe>& keyframes,
                                  A_u_long time_scale) {
  const std::lock_guard lock(mutex_);
  const PF_ParamIndex index = FindIndex(param);
  Control& control = controls_[static_cast<std::size_t>(index)];
  const std::string name = NameOf(control.def, index);
  if (!HasValue(control.def.param_type)) {
    throw ParamError(name + ": has no value to animate");
  }
  if ((control.def.flags & PF_ParamFlag_CANNOT_TIME_VARY) != 0) {
    throw ParamError(name + ": cannot be animated");
  }
  if (keyframes.empty()) {
    throw ParamError(name + ": animation needs at least one keyframe");
  }
  if (time_scale == 0) {
    throw ParamError(name + ": keyframe time scale is 0");
  }
  // Collected apart from the control: if any keyframe is refused, the control keeps its earlier
  // animation.
  std::vector<Key> keys;
  for (const Keyframe& keyframe : keyframes) {
    keys.push_back({Seconds(keyframe.time, time_scale), Accept(control, keyframe.value)});
  }
  // Keyframes may come in any order, but the binary search in At needs them ascending.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Key& a, const Key& b) { return a.seconds < b.seconds; });
  for (std::size_t i = 1; i < keys.size(); ++i) {
    // Two keys at one moment would leave its value ambiguous. After the sort equal times are
    // neighbours, so one pass finds them.
    if (keys[i].seconds == keys[i - 1].seconds) {
      throw ParamError(name + ": two keyframes at " + Number(keys[i].seconds) + " s");
    }
  }
  control.keys = std::move(keys);
}

// Stores the definition's value fields without the checks of Accept. The type comes from the
// stored control, not from def, so def must hold the union member of that type.
void ParamTimelines::SetFromDefinition(PF_ParamIndex index, const PF_ParamDef& def) {
  const std::lock_guard lock(mutex_);
  Control& control = controls_[static_cast<std::size_t>(FindIndex(index))];
  Sample& sample = control.constant;
  switch (control.def.param_type) {
    case PF_Param_FIX_SLIDER:
      sample.v[0] = FromFixed(def.u.fd.value);
      break;
    case PF_Param_ANGLE:
      sample.v[0] = FromFixed(def.u.ad.value);
      break;
    case PF_Param_POPUP:
      sample.v[0] = def.u.pd.value;
      break;
    case PF_Param_COLOR:
      // Going through 8 bits loses precision: 0.5 checked out as 128 comes back as about 0.502,
      // and channels outside 0..1 come back clamped.
      sample.v[0] = def.u.cd.value.alpha / 255.0;
      sample.v[1] = def.u.cd.value.red / 255.0;
      sample.v[2] = def.u.cd.value.green / 255.0;
      sample.v[3] = def.u.cd.value.blue / 255.0;
      break;
    case PF_Param_POINT:
      // Taken as full-resolution layer pixels, so the definition must have been checked out
      // without downsampling.
      sample.v[0] = FromFixed(def.u.td.x_value);
      sample.v[1] = FromFixed(def.u.td.y_value);
      break;
    default:
      break;
  }
  control.keys.clear();
}

void ParamTimelines::Reset(const ParamRef& param) {
  const std::lock_guard lock(mutex_);
  Control& control = controls_[static_cast<std::size_t>(FindIndex(param))];
  control.constant = control.dephault;
  control.keys.clear();
}

bool ParamTimelines::Animated(const ParamRef& param) const {
  const std::lock_guard lock(mutex_);
  // A single keyframe counts as animated, though the value is then the same at all times.
  return !Find(param).keys.empty();
}

// The caller must hold mutex_. Without keyframes the constant applies; before the first key and
// after the last, the nearest key's value holds.
ParamTimelines::Sample ParamTimelines::At(const Control& control, double seconds) const {
  const std::vector<Key>& keys = control.keys;
  if (keys.empty()) {
    return control.constant;
  }
  if (seconds <= keys.front().seconds) {
    return keys.front().sample;
  }
  if (seconds >= keys.back().seconds) {
    return keys.back().sample;
  }
  // Finds the first key later than the time. The two returns above ensure that it exists and has a
  // key before it. A time exactly on a key takes that key as from, giving f = 0.
  const auto after = std::upper_bound(keys.begin(), keys.end(), seconds,
                                      [](double t, const Key& key) { return t < key.seconds; });
  const Key& from = *(after - 1);
  const Key& to = *after;
  if (!Interpolates(control.def.param_type)) {
    return from.sample;
  }
  // With 10 at 1 s and 20 at 3 s, the time 1.5 s gives f = 0.25 and the value 12.5.
  const double f = (seconds - from.seconds) / (to.seconds - from.seconds);
  Sample sample;
  for (int c = 0; c < 4; ++c) {
    sample.v[c] = from.sample.v[c] + (to.sample.v[c] - from.sample.v[c]) * f;
  }
  return sample;
}

ControlValue ParamTimelines::ToValue(const Control& control, const Sample& sample) const {
  switch (control.def.param_type) {
    case PF_Param_POINT:
      return LayerPoint{sample.v[0], sample.v[1]};
    case PF_Param_COLOR:
      return PF_PixelFloat{static_cast<float>(sample.v[0]), static_cast<float>(sample.v[1]),
                           static_cast<float>(sample.v[2]), static_cast<float>(sample.v[3])};
    // A popup comes back as its number, not as its choice text.
    default:
      return sample.v[0];
  }
}

ControlValue ParamTimelines::ValueAt(const ParamRef& param, A_long time,
                                     A_u_long time_scale) const {
  const std::lock_guard lock(mutex_);
  const Control& control = Find(param);
  return ToValue(control, At(control, Seconds(time, time_scale)));
}

// Returns the channels unclamped, so values outside 0..1 that Checkout's 8-bit colour cuts off
// survive here.
PF_PixelFloat ParamTimelines::FloatColorAt(const ParamRef& param, A_long time,
                                           A_u_long time_scale) const {
  const std::lock_guard lock(mutex_);
  const Control& control = Find(param);
  const Sample sample = At(control, Seconds(time, time_scale));
  return {static_cast<float>(sample.v[0]), static_cast<float>(sample.v[1]),
          static_cast<float>(sample.v[2]), static_cast<float>(sample.v[3])};
}

// Fills def with a copy of the declaration, then writes the value at the given time into it in the
// host's form. def must not be null.
void ParamTimelines::Checkout(PF_ParamIndex index, A_long time, A_u_long time_scale,
                              PF_RationalScale downsample_x, PF_RationalScale downsample_y,
                              PF_ParamDef* def) const {
  const std::lock_guard lock(mutex_);
  const Control& control = Find(index);
  *def = control.def;
  const Sample sample = At(control, Seconds(time, time_scale));
  switch (def->param_type) {
    case PF_Param_FIX_SLIDER:
      def->u.fd.value = FixedFrom(sample.v[0]);
      break;
    case PF_Param_ANGLE:
      def->u.ad.value = FixedFrom(sample.v[0]);
      break;
    case PF_Param_POPUP:
      // The cast loses nothing: popup values are whole when stored and are not interpolated.
      def->u.pd.value = static_cast<A_long>(sample.v[0]);
      // Borrowed from the stored control, so it is good only until the next Declare.
      def->u.pd.names = control.choices.c_str();
      break;
    case PF_Param_COLOR: {
      // The 8-bit form of the float colour, each channel clamped into 0..255.
      def->u.cd.value = {
          ByteFrom(static_cast<float>(sample.v[0])), ByteFrom(static_cast<float>(sample.v[1])),
          ByteFrom(static_cast<float>(sample.v[2])), ByteFrom(static_cast<float>(sample.v[3]))};
      break;
    }
    case PF_Param_POINT:
      // Layer pixels are scaled to the downsampled image: x = 960 at 1/2 becomes 480. Fractions
      // are kept, so 101 becomes 50.5.
      def->u.td.x_value =
          FixedFrom(sample.v[0] * downsample_x.num / static_cast<double>(downsample_x.den));
      def->u.td.y_value =
          FixedFrom(sample.v[1] * downsample_y.num / static_cast<double>(downsample_y.den));
      break;
    default:
      break;
  }
}

}  // namespace simhost
