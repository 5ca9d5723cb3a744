// The property list the module carries, as the host reads it: byte for byte the list written out
// by hand below, with version and flags equal to global set-up's answer, inside the built module
// and in the Windows resource script.
#include "resources/pipl_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entry/main_entry.h"
#include "simhost/instruments/instrumented_host.h"
#include "simhost/module/module.h"
#include "simhost/module/pipl_reader.h"

namespace {

// Four-character codes appear reversed: '8BIM' is stored "MIB8".
const std::vector<unsigned char> kHandWrittenList = {
    // Header: version 1, reserved 0, 12 properties.
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00,
    // 'kind', 4 bytes: 'eFKT'.
    'M', 'I', 'B', '8', 'd', 'n', 'i', 'k', 0, 0, 0, 0, 4, 0, 0, 0, 'T', 'K', 'F', 'e',
    // 'name', 12 bytes: length 10, "QX Plinket", one zero.
    'M', 'I', 'B', '8', 'e', 'm', 'a', 'n', 0, 0, 0, 0, 12, 0, 0, 0, 10, 'Q', 'X', ' ', 'P', 'l',
    'i', 'n', 'k', 'e', 't', 0,
    // 'catg', 48 bytes: length 44, the category key, three zeros.
    'M', 'I', 'B', '8', 'g', 't', 'a', 'c', 0, 0, 0, 0, 48, 0, 0, 0, 44, '$', '$', '$', '/', 'A',
    'E', '/', 'E', 'f', 'f', 'e', 'c', 't', '/', 'C', 'a', 't', 'e', 'g', 'o', 'r', 'y', '/', 'S',
    'i', 'm', 'u', 'l', 'a', 't', 'i', 'o', 'n', '=', 'S', 'i', 'm', 'u', 'l', 'a', 't', 'i', 'o',
    'n', 0, 0, 0,
    // '8664', 12 bytes: "MainEntry", zero-terminated and padded.
    'M', 'I', 'B', '8', '4', '6', '6', '8', 0, 0, 0, 0, 12, 0, 0, 0, 'M', 'a', 'i', 'n', 'E', 'n',
    't', 'r', 'y', 0, 0, 0,
    // 'ePVR', 4 bytes: 2, 0.
    'M', 'I', 'B', '8', 'R', 'V', 'P', 'e', 0, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0,
    // 'eSVR', 4 bytes: 13, 0.
    'M', 'I', 'B', '8', 'R', 'V', 'S', 'e', 0, 0, 0, 0, 4, 0, 0, 0, 13, 0, 0, 0,
    // 'eVER', 4 bytes: 0x000C0600.
    'M', 'I', 'B', '8', 'R', 'E', 'V', 'e', 0, 0, 0, 0, 4, 0, 0, 0, 0x00, 0x06, 0x0C, 0x00,
    // 'eINF', 2 bytes: 0, then two bytes of padding.
    'M', 'I', 'B', '8', 'F', 'N', 'I', 'e', 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
    // 'eGLO', 4 bytes: 0x06000006.
    'M', 'I', 'B', '8', 'O', 'L', 'G', 'e', 0, 0, 0, 0, 4, 0, 0, 0, 0x06, 0x00, 0x00, 0x06,
    // 'eGL2', 4 bytes: 0x08001405.
    'M', 'I', 'B', '8', '2', 'L', 'G', 'e', 0, 0, 0, 0, 4, 0, 0, 0, 0x05, 0x14, 0x00, 0x08,
    // 'eMNA', 12 bytes: length 10, "QX Plinket", one zero.
    'M', 'I', 'B', '8', 'A', 'N', 'M', 'e', 0, 0, 0, 0, 12, 0, 0, 0, 10, 'Q', 'X', ' ', 'P', 'l',
    'i', 'n', 'k', 'e', 't', 0,
    // 'aeFL', 4 bytes: 0.
    'M', 'I', 'B', '8', 'L', 'F', 'e', 'a', 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};

std::vector<unsigned char> Built() {
  const auto bytes = pipl::Bytes();
  return {bytes.begin(), bytes.end()};
}

// Where a byte differs, so a mismatch names the property it is in.
std::string FirstDifference(const std::vector<unsigned char>& a,
                            const std::vector<unsigned char>& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) {
      return "first difference at byte " + std::to_string(i);
    }
  }
  return a.size() == b.size() ? "equal" : "sizes differ";
}

TEST(PiplResourceTest, EqualsTheHandWrittenListByteForByte) {
  ASSERT_EQ(kHandWrittenList.size(), 318u);
  EXPECT_EQ(Built(), kHandWrittenList) << FirstDifference(Built(), kHandWrittenList);
}

TEST(PiplResourceTest, VersionAndFlagsEqualWhatGlobalSetupAnswers) {
  simhost::InstrumentedHost host(&MainEntry);
  auto call = host.NewCall(PF_Cmd_GLOBAL_SETUP);
  ASSERT_EQ(host.Run(*call), PF_Err_NONE);
  const std::vector<unsigned char> bytes = Built();
  const simhost::PiplInfo info = simhost::ParsePipl(bytes.data(), bytes.size());
  EXPECT_EQ(info.version, call->out_data.my_version);
  EXPECT_EQ(info.out_flags, call->out_data.out_flags);
  EXPECT_EQ(info.out_flags2, call->out_data.out_flags2);
}

TEST(PiplResourceTest, TheBuiltModuleCarriesTheListInItsSection) {
  EXPECT_STREQ(pipl::kSectionName, simhost::kPiplSectionName);
  const std::vector<unsigned char> carried =
      simhost::ReadElfSection(PLINKET_MODULE_PATH, simhost::kPiplSectionName);
  EXPECT_EQ(carried, kHandWrittenList) << FirstDifference(carried, kHandWrittenList);
}

// The resource script as it must read for these bytes: 16-bit little-endian words, so windres
// lays them out in the same byte order.
std::string ExpectedScript(const std::vector<unsigned char>& bytes) {
  std::ostringstream script;
  script << "// The property list of the Windows module: the bytes resources/pipl_writer.h builds, "
            "as\n"
            "// 16-bit little-endian words. Generated from those bytes; a test compares the two.\n"
            "LANGUAGE 9, 1\n"
            "16000 PIPL\n"
            "BEGIN\n";
  const std::size_t words = bytes.size() / 2;
  for (std::size_t w = 0; w < words; ++w) {
    char word[16];
    std::snprintf(word, sizeof word, "0x%04X", bytes[2 * w] | (bytes[2 * w + 1] << 8));
    script << (w % 8 == 0 ? "  " : " ") << word << (w + 1 < words ? "," : "")
           << (w % 8 == 7 || w + 1 == words ? "\n" : "");
  }
  script << "END\n";
  return script.str();
}

TEST(PiplResourceTest, TheWindowsResourceScriptCarriesTheSameBytes) {
  static_assert(pipl::kSize % 2 == 0, "the script holds whole 16-bit words");
  EXPECT_EQ(pipl::kResourceId, simhost::kPiplResourceId);
  EXPECT_EQ(pipl::kResourceLanguage, simhost::kPiplResourceLanguage);
  EXPECT_STREQ(pipl::kResourceType, simhost::kPiplResourceType);
  const std::string path = std::string(PLINKET_SOURCE_DIR) + "/resources/Plinket.rc";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream committed;
  committed << in.rdbuf();
  const std::string expected = ExpectedScript(Built());
  if (committed.str() != expected) {
    const std::string fresh = testing::TempDir() + "Plinket.rc";
    std::ofstream(fresh, std::ios::binary) << expected;
    ADD_FAILURE() << path << " does not carry the property list's bytes; a fresh script is in "
                  << fresh;
  }
}

}  // namespace
