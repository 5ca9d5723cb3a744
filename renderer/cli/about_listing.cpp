/*
 * Words a module's identity and About text for people, as aligned lines, and for scripts, as a
 * JSON object. Both forms unpack the property list's packed version and share VersionText and
 * StageName, so they agree on the version and the stage.
 */
#include "renderer/cli/about_listing.h"

#include <cstdio>

namespace plinket {

namespace {

std::string StageName(A_u_long stage) {
  switch (stage) {
    case PF_Stage_DEVELOP:
      return "develop";
    case PF_Stage_ALPHA:
      return "alpha";
    case PF_Stage_BETA:
      return "beta";
    case PF_Stage_RELEASE:
      return "release";
    default:
      // An unlisted stage keeps its number in the text, so it can still be told apart.
      return "stage " + std::to_string(stage);
  }
}

std::string VersionText(const simhost::EffectVersion& version) {
  return std::to_string(version.version) + "." + std::to_string(version.subversion) + "." +
         std::to_string(version.bug_version);
}

}  // namespace

std::string ModuleVersionText(const simhost::PiplInfo& pipl) {
  const simhost::EffectVersion version = simhost::UnpackVersion(pipl.version);
  return VersionText(version) + " " + StageName(version.stage) + ", build " +
         std::to_string(version.build);
}

std::string DescribeModule(const simhost::PiplInfo& pipl, const std::string& module_path,
                           const std::string& about_text) {
  char packed[16];
  // 0x and eight zero-padded hex digits take ten characters, which fit packed with the terminator.
  std::snprintf(packed, sizeof packed, "0x%08X", pipl.version);
  std::string text;
  text += "Name:        " + pipl.name + "\n";
  text += "Category:    " + pipl.category() + "\n";
  text += "Match name:  " + pipl.match_name + "\n";
  text += "Version:     " + ModuleVersionText(pipl) + " (" + packed + ")\n";
  text += "Entry point: " + pipl.entry_point + "\n";
  text += "Module:      " + module_path + "\n";
  text += "\n" + about_text;
  // The empty test comes first because back() needs a character; text that already ends its line
  // gets no second newline.
  if (!about_text.empty() && about_text.back() != '\n') {
    text += "\n";
  }
  return text;
}

nlohmann::json DescribeModuleJson(const simhost::PiplInfo& pipl, const std::string& module_path,
                                  const std::string& about_text) {
  const simhost::EffectVersion version = simhost::UnpackVersion(pipl.version);
  // nlohmann builds an object from such a list only while each element is a pair that starts with
  // a string; otherwise it would become an array.
  return {{"name", pipl.name},
          {"category", pipl.category()},
          {"match_name", pipl.match_name},
          {"version", VersionText(version)},
          {"stage", StageName(version.stage)},
          {"build", version.build},
          {"packed_version", pipl.version},
          {"entry_point", pipl.entry_point},
          {"module", module_path},
          {"about", about_text}};
}

}  // namespace plinket
