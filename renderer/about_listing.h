// What `plinket about` prints: the effect's identity from the module's property list (name,
// category, match name, version, entry point) and its About text as the effect answers it.
#pragma once

#include <string>

#include "simhost/pipl.h"

namespace plinket {

std::string DescribeModule(const simhost::PiplInfo& pipl, const std::string& module_path,
                           const std::string& about_text);

}  // namespace plinket
