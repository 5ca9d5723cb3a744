// The module plinket loads is the file its path names and nothing else: a bare name is the file
// in the current folder, even when a library of that name lies on the library search path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "renderer/support/plinket_process.h"

namespace plinket_testing {
namespace {

namespace fs = std::filesystem;

struct ModulePathCase {
  const char* what;
  std::string module;
  // Whether the hostile library lies on LD_LIBRARY_PATH as Plinket.so.
  bool hostile_on_search_path;
};

void PrintTo(const ModulePathCase& c, std::ostream* os) {
  *os << c.what;
}

class ModulePath : public ::testing::TestWithParam<ModulePathCase> {};

TEST_P(ModulePath, LoadsTheFileInTheCurrentFolder) {
  const ModulePathCase& c = GetParam();
  ScratchFolder folder;
  fs::copy_file(PLINKET_MODULE_PATH, folder / "Plinket.so");
  fs::create_directory(folder / "lib");
  fs::copy_file(PLINKET_HOSTILE_LIBRARY, folder / "lib/Plinket.so");
  ProcessOptions options = ProcessOptions::In(folder.path());
  if (c.hostile_on_search_path) {
    options.environment.push_back("LD_LIBRARY_PATH=" + (folder / "lib"));
  }
  const ProcessResult run = RunPlinket({"about", "--module", c.module}, options);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err.find("hostile"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("QX Plinket"), std::string::npos) << run.out;
}

const ModulePathCase kModulePaths[] = {
    {"BareName", "Plinket.so", false},
    {"BareNameWithALibraryOfThatNameOnTheSearchPath", "Plinket.so", true},
    {"RelativePath", "./Plinket.so", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ModulePath, ::testing::ValuesIn(kModulePaths),
                         [](const ::testing::TestParamInfo<ModulePathCase>& param_info) {
                           return std::string(param_info.param.what);
                         });

}  // namespace
}  // namespace plinket_testing
