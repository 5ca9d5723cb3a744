// What `plinket about` prints: the effect's identity from the module's property list (name,
// category, match name, version, entry point) and its About text as the effect answers it.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "simhost/module/pipl_reader.h"

namespace plinket {

std::string DescribeModule(const simhost::PiplInfo& pipl, const std::string& module_path,
                           const std::string& about_text);
// The same as one JSON object: name, category, match_name, version ("1.8.0"), stage, build,
// packed_version, entry_point, module, about.
nlohmann::json DescribeModuleJson(const simhost::PiplInfo& pipl, const std::string& module_path,
                                  const std::string& about_text);

// The module's version as plinket shows it everywhere: "1.8.0 release, build 0".
std::string ModuleVersionText(const simhost::PiplInfo& pipl);

}  // namespace plinket
