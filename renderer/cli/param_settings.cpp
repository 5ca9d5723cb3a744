/*
 * Turns the --set and --key arguments into one setting per parameter, holding either a single
 * value or keyframes sorted by time. Each argument is split into name and text, the name is looked
 * up in the catalog, and the text is parsed for the type of control found. The --set arguments are
 * all handled before the --key ones, so a clash between the two is found whatever their order on
 * the command line. The settings keep pointers into the catalog, which must therefore outlive
 * them. KeyframeWarnings relies on the sorted keyframes to compare them with the rendered frames.
 */
#include "renderer/cli/param_settings.h"

#include <algorithm>

#include "renderer/base/number_text.h"
#include "renderer/base/run_failure.h"

namespace plinket {

namespace {

struct NameAndText {
  std::string name;
  std::string text;
};

// Only the first '=' divides, so the text may contain more of them: " Size =4=5" gives "Size" and
// "4=5". The name is trimmed and must not be blank; the text is passed on as typed, even when
// empty.
NameAndText SplitAssignment(const std::string& argument, const std::string& where,
                            const std::string& form) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string::npos || Trim(argument.substr(0, equals)).empty()) {
    throw UsageError(where + " is not of the form " + form);
  }
  return NameAndText{std::string(Trim(argument.substr(0, equals))), argument.substr(equals + 1)};
}

// Splits "T:V,T:V" at the commas that begin a keyframe; the comma-separated value of a colour
// ("255,200,80") or a point ("320,180") stays with its time, since its later parts carry no
// ':'. Other controls take one number per keyframe, so each part must be a whole keyframe.
std::vector<std::string> SplitKeyframes(const std::string& text, bool values_have_commas) {
  std::vector<std::string> keyframes;
  std::size_t start = 0;
  // The <= lets a start just past the end through once, so an empty text or a trailing comma
  // yields an empty part instead of being silently dropped.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    std::string part =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // "0:255,200,80,2:0,0,0" has six parts, of which only "0:255" and "2:0" begin a keyframe, so
    // two come out. The first part is always pushed, even without a ':', since there is no
    // keyframe before it to join.
    if (values_have_commas && !keyframes.empty() && part.find(':') == std::string::npos) {
      keyframes.back() += "," + part;
    } else {
      keyframes.push_back(part);
    }
    if (comma == std::string::npos) {
      break;
    }
    start = comma + 1;
  }
  return keyframes;
}

std::vector<Keyframe> ParseKeyframes(const ParamInfo& param, const std::string& text,
                                     const std::string& where, const FrameRate& rate) {
  std::vector<Keyframe> keyframes;
  const bool values_have_commas = param.type == PF_Param_COLOR || param.type == PF_Param_POINT;
  for (const std::string& item : SplitKeyframes(text, values_have_commas)) {
    const std::size_t colon = item.find(':');
    const auto time =
        colon == std::string::npos ? std::nullopt : ParseKeyTime(Trim(item.substr(0, colon)));
    // The time is tested first: without a ':' it has no value, and the substr that relies on colon
    // is not evaluated.
    if (!time || Trim(item.substr(colon + 1)).empty()) {
      throw UsageError(where + ": malformed keyframe \"" + item +
                       "\" (expected TIME:VALUE with the time in seconds or a frame number " +
                       "with f, e.g. 0:1,2.5:4 or 1001f:1,1048f:4)");
    }
    keyframes.push_back(Keyframe{*time, ParseParamValue(param, item.substr(colon + 1), where)});
  }
  // Seconds and frames meet on the host's clock, which is where two keys may clash.
  std::stable_sort(keyframes.begin(), keyframes.end(), [&](const Keyframe& a, const Keyframe& b) {
    return a.time.HostUnits(rate) < b.time.HostUnits(rate);
  });
  // After the sort, equal times are neighbours, so comparing each key with the one before finds
  // every clash. HostUnits rounds to whole units, which makes the exact comparison of doubles
  // meaningful. With a time_scale of 24 and a time_step of 1, "1" and "24f" both land on 24 and
  // are refused.
  for (std::size_t i = 1; i < keyframes.size(); ++i) {
    if (keyframes[i].time.HostUnits(rate) == keyframes[i - 1].time.HostUnits(rate)) {
      // Names the time once if both keys read the same, otherwise both, in the order typed, which
      // the stable sort keeps for equal times.
      throw UsageError(where + ": two keyframes at " + keyframes[i - 1].time.Describe() +
                       (keyframes[i].time.Describe() == keyframes[i - 1].time.Describe()
                            ? std::string()
                            : " and " + keyframes[i].time.Describe()));
    }
  }
  return keyframes;
}

}  // namespace

std::vector<ParamSetting> ParseParamSettings(const ParamCatalog& catalog,
                                             const std::vector<std::string>& sets,
                                             const std::vector<std::string>& keys,
                                             const FrameRate& rate) {
  std::vector<ParamSetting> settings;
  // Comparing addresses is enough, because Find returns a reference to the catalog's own entry,
  // however the name's letter case was typed.
  const auto existing = [&](const ParamInfo* param) {
    return std::find_if(settings.begin(), settings.end(),
                        [&](const ParamSetting& s) { return s.param == param; });
  };
  for (const std::string& argument : sets) {
    const std::string where = "--set \"" + argument + "\"";
    const NameAndText parts = SplitAssignment(argument, where, "\"NAME=VALUE\"");
    const ParamInfo& param = catalog.Find(parts.name, where);
    ParamSetting setting;
    setting.param = &param;
    setting.value = ParseParamValue(param, parts.text, where);
    const auto found = existing(&param);
    // A repeated --set replaces the earlier value but keeps its place in the list, so the last one
    // given wins.
    if (found != settings.end()) {
      *found = setting;
    } else {
      settings.push_back(setting);
    }
  }
  for (const std::string& argument : keys) {
    const std::string where = "--key \"" + argument + "\"";
    const NameAndText parts = SplitAssignment(argument, where, "\"NAME=TIME:VALUE,TIME:VALUE\"");
    const ParamInfo& param = catalog.Find(parts.name, where);
    if (!param.CanAnimate()) {
      throw UsageError(where + ": \"" + param.name + "\" cannot be animated; use --set");
    }
    // Unlike a repeated --set, a second --key for a parameter, or a --key beside a --set, is
    // refused rather than replacing what is there.
    if (existing(&param) != settings.end()) {
      throw UsageError(where + ": \"" + param.name + "\" is given by more than one --set/--key");
    }
    ParamSetting setting;
    setting.param = &param;
    setting.animated = true;
    setting.keyframes = ParseKeyframes(param, parts.text, where, rate);
    settings.push_back(setting);
  }
  return settings;
}

std::vector<std::string> KeyframeWarnings(const std::vector<ParamSetting>& settings,
                                          const FrameRange& frames, const FrameRate& rate) {
  std::vector<std::string> warnings;
  // An empty range has no first or last frame to compare with.
  if (frames.Empty()) {
    return warnings;
  }
  const double first = static_cast<double>(rate.HostTime(frames.First()));
  const double last = static_cast<double>(rate.HostTime(frames.Last()));
  for (const ParamSetting& setting : settings) {
    if (!setting.animated || setting.keyframes.empty()) {
      continue;
    }
    // The keys are sorted by time.
    const KeyTime& earliest = setting.keyframes.front().time;
    const KeyTime& latest = setting.keyframes.back().time;
    // With frames 10 to 20 rendered, keys at 2f and 5f lie before and keys at 25f and 30f after.
    // Keys at 5f and 30f are on neither side, so the value can still change between them and no
    // warning is given.
    const bool before = latest.HostUnits(rate) < first;
    if (!before && earliest.HostUnits(rate) <= last) {
      continue;
    }
    const std::string side =
        before ? "before frame " + std::to_string(frames.First()) + ", the first rendered"
               : "after frame " + std::to_string(frames.Last()) + ", the last rendered";
    // The time shown is that of the key whose value is held: the latest if all keys come before
    // the range, the earliest if all come after it.
    warnings.push_back("warning: every keyframe of \"" + setting.param->name + "\" lies " + side +
                       ", so it holds one value throughout (" +
                       (before ? latest : earliest).Describe() +
                       "); a keyframe on a frame number takes an f, as in " +
                       std::to_string(frames.First()) + "f:VALUE");
  }
  return warnings;
}

}  // namespace plinket
