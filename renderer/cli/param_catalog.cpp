/*
 * Copies the declared parameter definitions into a list that can be searched by name, turning
 * 16.16 fixed-point fields into doubles and a popup's single string into separate choices. Each
 * entry gets only the fields its control type has; the others stay at their defaults. A failed
 * lookup ends in a UsageError built from the same list. The number formatters at the end use no
 * catalog state.
 */
#include "renderer/cli/param_catalog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "renderer/base/run_failure.h"
#include "simhost/params/param_timelines.h"
#include "suggestions/nearest_name.h"

namespace plinket {

namespace {

double FromFixed(PF_Fixed value) {
  // The floating-point divisor keeps the fraction: 98304 gives 1.5, where an integer division
  // would give 1.
  return value / 65536.0;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter where char is signed: tolower is undefined for negative values other than
    // EOF, which bytes above 127 would become.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Empty pieces are kept so that later choices don't shift position: "A||B" gives three entries. A
// null pointer gives none, an empty string one empty entry.
std::vector<std::string> SplitChoices(const char* names) {
  std::vector<std::string> choices;
  if (names == nullptr) {
    return choices;
  }
  std::string current;
  for (const char* c = names; *c != '\0'; ++c) {
    if (*c == '|') {
      choices.push_back(current);
      current.clear();
    } else {
      current += *c;
    }
  }
  // No '|' follows the last choice, so the loop ends with it still in current.
  choices.push_back(current);
  return choices;
}

}  // namespace

bool ParamInfo::TakesValue() const {
  return simhost::HasValue(type);
}

std::string ParamInfo::TypeName() const {
  switch (type) {
    case PF_Param_LAYER:
      return "layer";
    case PF_Param_FIX_SLIDER:
      return "slider";
    case PF_Param_ANGLE:
      return "angle";
    case PF_Param_POPUP:
      return "popup";
    case PF_Param_COLOR:
      return "colour";
    case PF_Param_POINT:
      return "point";
    case PF_Param_GROUP_START:
      return "group";
    case PF_Param_GROUP_END:
      return "group end";
    default:
      return "type " + std::to_string(type);
  }
}

ParamCatalog::ParamCatalog(const std::vector<PF_ParamDef>& defs) {
  for (std::size_t i = 0; i < defs.size(); ++i) {
    const PF_ParamDef& def = defs[i];
    ParamInfo info;
    // Every definition gets an entry, even one without a value, so an entry's place in params_
    // equals its parameter index.
    info.index = static_cast<PF_ParamIndex>(i);
    info.type = def.param_type;
    // strnlen stops at the array's end, so a name that fills the field with no terminator is still
    // read within bounds.
    info.name.assign(def.name, strnlen(def.name, sizeof def.name));
    info.flags = def.flags;
    info.ui_flags = def.ui_flags;
    switch (def.param_type) {
      case PF_Param_FIX_SLIDER:
        info.valid_min = FromFixed(def.u.fd.valid_min);
        info.valid_max = FromFixed(def.u.fd.valid_max);
        info.slider_min = FromFixed(def.u.fd.slider_min);
        info.slider_max = FromFixed(def.u.fd.slider_max);
        info.default_value = FromFixed(def.u.fd.dephault);
        info.precision = def.u.fd.precision;
        break;
      case PF_Param_ANGLE:
        info.valid_min = FromFixed(def.u.ad.valid_min);
        info.valid_max = FromFixed(def.u.ad.valid_max);
        info.default_value = FromFixed(def.u.ad.dephault);
        break;
      case PF_Param_POPUP:
        info.choices = SplitChoices(def.u.pd.names);
        // Counts from 1, unlike the positions in choices.
        info.default_choice = def.u.pd.dephault;
        break;
      case PF_Param_COLOR:
        info.default_color = def.u.cd.dephault;
        break;
      case PF_Param_POINT:
        info.default_x_percent = FromFixed(def.u.td.x_dephault);
        info.default_y_percent = FromFixed(def.u.td.y_dephault);
        break;
      default:
        break;
    }
    params_.push_back(std::move(info));
  }
}

// The reference points into params_, so it is valid only as long as this catalog is. Controls that
// take a value are tried first, so a group with the same name cannot hide one.
const ParamInfo& ParamCatalog::Find(const std::string& name, const std::string& where) const {
  for (const ParamInfo& info : params_) {
    if (info.TakesValue() && SameName(info.name, name)) {
      return info;
    }
  }
  // A match here can only be an entry without a value, which earns a more exact message than
  // "unknown". Skipping empty names keeps unnamed entries from matching an empty request.
  for (const ParamInfo& info : params_) {
    if (!info.name.empty() && SameName(info.name, name)) {
      throw UsageError(where + ": \"" + info.name + "\" is a " + info.TypeName() +
                       ", which takes no value");
    }
  }
  throw UsageError(where + ": unknown parameter \"" + name + "\"" +
                   DidYouMean(name, SettableNames()) + "; `plinket params` lists them");
}

std::vector<std::string> ParamCatalog::SettableNames() const {
  std::vector<std::string> names;
  for (const ParamInfo& info : params_) {
    if (info.TakesValue()) {
      names.push_back(info.name);
    }
  }
  return names;
}

std::string FormatNumber(double value) {
  char text[32];
  // Six significant digits, so 1234567 becomes "1.23457e+06".
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string FormatNumberAt(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 12), value);
  std::string shown = text;
  // Without a point the zeros are part of the number: 20 at 0 decimals would otherwise become "2".
  if (shown.find('.') != std::string::npos) {
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.') {
      shown.pop_back();
    }
  }
  // A small negative value can round to zero: -0.0004 at 3 prints "-0.000", is stripped to "-0"
  // and is shown as "0".
  return shown == "-0" ? "0" : shown;
}

}  // namespace plinket
