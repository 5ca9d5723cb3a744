// Module files with which the fuzzers (fuzz/) found faults in the host's readers, each read
// through the same public function the fuzzer drives, refused with one error that names the file.
// The files live in found_inputs/ beside this test.
#include <gtest/gtest.h>

#include <string>

#include "simhost/module/module.h"

namespace {

TEST(FoundInputs, MalformedModulesAreRefusedWithOneModuleError) {
  struct Case {
    const char* file;
    const char* fault;
  };
  const Case cases[] = {
      {"names_offset_wraps.so",
       "the section names' offset is 2^64 - 1, and its sum with a name's offset wrapped round "
       "to the start of the file"},
      {"names_offset_before_the_file.so",
       "the same wrap made by hand: the names' offset lies 2^28 before the start of the file and "
       "every name's offset 2^28 past its name, so the sum found the list where no header puts "
       "it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.fault);
    const std::string path =
        std::string(PLINKET_SOURCE_DIR) + "/tests/simhost/module/found_inputs/" + c.file;
    try {
      simhost::ReadElfSection(path, simhost::kPiplSectionName);
      ADD_FAILURE() << "read a property list";
    } catch (const simhost::ModuleError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(path + ": ", 0), 0u) << error.what();
    }
  }
}

}  // namespace
