/*
 * Turns the --set and --key arguments into one list with at most one setting for each control. An
 * argument is split at its '=', the name is looked up in the catalog, and the text is parsed by
 * the rules of the control found; a --key text is first cut into keyframes, which are then sorted.
 * The --set arguments are all taken in before the first --key, and the check for clashes relies on
 * that order.
 */
#include "renderer/param_settings.h"

#include <algorithm>

#include "renderer/number_text.h"
#include "renderer/run_failure.h"

namespace plinket {

namespace {

struct NameAndText {
  std::string name;
  std::string text;
};

NameAndText SplitAssignment(const std::string& argument, const std::string& where,
                            const std::string& form) {
  // The first '=' divides, so a value may hold more of them. A blank name is refused here; a blank
  // value is left to the parsers.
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
  // The end itself counts as a start, so a trailing comma gives one more, empty part: "0:1,"
  // becomes "0:1" and "", and ParseKeyframes refuses the second.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    std::string part =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // For a colour, "0:255,200,80,2:0,0,0" falls into six parts, of which "200", "80" and the last
    // two "0" are joined back on: "0:255,200,80" and "2:0,0,0".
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
                                     const std::string& where) {
  std::vector<Keyframe> keyframes;
  const bool values_have_commas = param.type == PF_Param_COLOR || param.type == PF_Param_POINT;
  for (const std::string& item : SplitKeyframes(text, values_have_commas)) {
    const std::size_t colon = item.find(':');
    const auto seconds =
        colon == std::string::npos ? std::nullopt : ParseNumber(Trim(item.substr(0, colon)));
    if (!seconds || Trim(item.substr(colon + 1)).empty()) {
      throw UsageError(where + ": malformed keyframe \"" + item +
                       "\" (expected TIME:VALUE with the time in seconds, e.g. 0:1,2.5:4)");
    }
    keyframes.push_back(Keyframe{*seconds, ParseParamValue(param, item.substr(colon + 1), where)});
  }
  std::stable_sort(keyframes.begin(), keyframes.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.seconds < b.seconds; });
  // Sorting has put equal times side by side, so comparing neighbours is enough: times given as 2,
  // 0, 2 become 0, 2, 2 and are refused.
  for (std::size_t i = 1; i < keyframes.size(); ++i) {
    if (keyframes[i].seconds == keyframes[i - 1].seconds) {
      throw UsageError(where + ": two keyframes at " + FormatNumber(keyframes[i].seconds) + " s");
    }
  }
  return keyframes;
}

}  // namespace

std::vector<ParamSetting> ParseParamSettings(const ParamCatalog& catalog,
                                             const std::vector<std::string>& sets,
                                             const std::vector<std::string>& keys) {
  std::vector<ParamSetting> settings;
  // Controls are compared by address, and the settings keep that pointer, so the catalog's entries
  // must stay in place for as long as the settings are used.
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
    // A repeated --set replaces the value in place: A=1, B=2, A=3 leaves A=3 ahead of B=2.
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
    // Catches a control given by two --key arguments as well as one also given by --set, in
    // whatever order they were typed.
    if (existing(&param) != settings.end()) {
      throw UsageError(where + ": \"" + param.name + "\" is given by more than one --set/--key");
    }
    ParamSetting setting;
    setting.param = &param;
    setting.animated = true;
    setting.keyframes = ParseKeyframes(param, parts.text, where);
    settings.push_back(setting);
  }
  return settings;
}

}  // namespace plinket
