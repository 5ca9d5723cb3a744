#include "renderer/image_io/colour_spaces.h"

#include <OpenImageIO/strutil.h>

#include <algorithm>
#include <cstdlib>

#include "renderer/base/run_failure.h"
#include "renderer/image_io/library_messages.h"

namespace plinket {

ColourSpaces::ColourSpaces() {
  // The library falls back on its built-in spaces by itself, keeping only the words of why; a
  // studio's configuration quietly replaced would give every frame the wrong colours.
  const char* named = std::getenv("OCIO");
  if (named != nullptr && *named != '\0' && config_.configname() == "built-in") {
    std::string why = OneLine(config_.geterror());
    unread_ = "$OCIO \"" + std::string(named) + "\" cannot be read" +
              (why.empty() ? std::string() : " (" + why + ")");
  }
  for (const std::string& space : config_.getColorSpaceNames()) {
    names_.emplace_back(space, space);
  }
  for (const std::string& space : config_.getColorSpaceNames()) {
    for (const std::string& alias : config_.getAliases(space)) {
      names_.emplace_back(alias, space);
    }
  }
  for (const std::string& role : config_.getRoles()) {
    const char* space = config_.getColorSpaceNameByRole(role);
    if (space != nullptr && *space != '\0') {
      names_.emplace_back(role, space);
    }
  }
}

std::string ColourSpaces::Resolve(const std::string& name, const std::string& option) const {
  const std::string wanted = OIIO::Strutil::lower(name);
  for (const auto& [known, space] : names_) {
    if (OIIO::Strutil::lower(known) == wanted) {
      return space;
    }
  }
  throw UsageError(option + " \"" + name + "\" is not a colour space of " +
                   (config_.configname() == "built-in" ? std::string("the built-in set")
                                                       : "\"" + config_.configname() + "\"") +
                   "; the known names: " + KnownNames());
}

std::string ColourSpaces::Find(const std::string& name) const {
  if (name.empty()) {
    return "";
  }
  const std::string wanted = OIIO::Strutil::lower(name);
  for (const auto& [known, space] : names_) {
    if (OIIO::Strutil::lower(known) == wanted) {
      return space;
    }
  }
  // A configuration of its own names: linear by its role, sRGB by a name that says so.
  const bool linear = wanted == "linear" || wanted == "scene_linear";
  for (const auto& [known, space] : names_) {
    const std::string lower = OIIO::Strutil::lower(known);
    if ((linear && lower == "scene_linear") ||
        (!linear && lower.find(wanted) != std::string::npos)) {
      return space;
    }
  }
  return "";
}

const char* ColourSpaces::Convention(bool floating_point) {
  return floating_point ? "linear" : "sRGB";
}

std::shared_ptr<const OIIO::ColorProcessor> ColourSpaces::Conversion(const std::string& from,
                                                                     const std::string& to) const {
  if (from.empty() || to.empty() || from == to) {
    return nullptr;
  }
  OIIO::ColorProcessorHandle processor = config_.createColorProcessor(from, to);
  // A conversion the configuration names but cannot make (a LUT file missing) is no "no
  // conversion": the frames would be written in the wrong colours without a word.
  if (!processor) {
    const std::string why = OneLine(config_.geterror());
    throw UsageError("cannot convert colours from \"" + from + "\" to \"" + to + "\" with " +
                     (config_.configname() == "built-in" ? std::string("the built-in set")
                                                         : "\"" + config_.configname() + "\"") +
                     (why.empty() ? std::string() : ": " + why));
  }
  if (processor->isNoOp()) {
    return nullptr;
  }
  return processor;
}

std::string ColourSpaces::KnownNames() const {
  std::string list;
  for (const std::string& space : config_.getColorSpaceNames()) {
    list += (list.empty() ? "" : ", ") + space;
  }
  return list;
}

}  // namespace plinket
