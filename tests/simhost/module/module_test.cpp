// Loading the built effect module as the host does: its property list read from the file, the
// entry point resolved by the name the list gives, and the modules it refuses, each with a
// message naming the file and the fault.
#include "simhost/module/module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "simhost/instruments/instrumented_host.h"

namespace {

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
  const std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

// A copy of the built module whose property list says `to` where it said `from`.
std::string CopyWithListPatched(const std::string& name, const std::string& from,
                                const std::string& to) {
  std::vector<unsigned char> bytes = ReadAll(PLINKET_MODULE_PATH);
  const std::vector<unsigned char> list =
      simhost::ReadElfSection(PLINKET_MODULE_PATH, simhost::kPiplSectionName);
  const auto list_at = std::search(bytes.begin(), bytes.end(), list.begin(), list.end());
  EXPECT_NE(list_at, bytes.end());
  const auto at = std::search(list_at, list_at + static_cast<std::ptrdiff_t>(list.size()),
                              from.begin(), from.end());
  EXPECT_NE(at, list_at + static_cast<std::ptrdiff_t>(list.size())) << from;
  std::copy(to.begin(), to.end(), at);
  return Write(name, bytes);
}

// A copy of the built module whose list section has another name. The section names sit at the
// file's end, after any other text that could hold the same characters.
std::string CopyWithSectionRenamed(const std::string& name) {
  std::vector<unsigned char> bytes = ReadAll(PLINKET_MODULE_PATH);
  const std::string from = simhost::kPiplSectionName;
  const auto at = std::find_end(bytes.begin(), bytes.end(), from.begin(), from.end());
  EXPECT_NE(at, bytes.end());
  *(at + 1) = 'q';
  return Write(name, bytes);
}

// A copy of the built module with fields of its ELF header or section table changed, each
// patch (where, offset, size in bytes, value) written little-endian.
enum class Where { kHeader, kSectionZero, kNamesEntry };
struct ElfPatch {
  Where where = Where::kHeader;
  std::size_t at = 0;
  int size = 0;
  std::uint64_t value = 0;
};
std::string CopyWithElfPatched(const std::string& name, const std::vector<ElfPatch>& patches) {
  std::vector<unsigned char> bytes = ReadAll(PLINKET_MODULE_PATH);
  const auto read = [&](std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
      value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    }
    return static_cast<std::size_t>(value);
  };
  // ELF64: e_shoff at 0x28, entries of 64 bytes, e_shstrndx at 0x3E.
  const std::size_t table = read(0x28, 8);
  const std::size_t names_entry = table + read(0x3E, 2) * 64;
  for (const ElfPatch& patch : patches) {
    const std::size_t base = patch.where == Where::kHeader        ? 0
                             : patch.where == Where::kSectionZero ? table
                                                                  : names_entry;
    for (int i = 0; i < patch.size; ++i) {
      bytes[base + patch.at + static_cast<std::size_t>(i)] =
          static_cast<unsigned char>(patch.value >> (8 * i));
    }
  }
  return Write(name, bytes);
}

// Files made to hang the reader, send it past the file or make it read without end: each is
// refused with one message naming the file, in bounded time and memory.
TEST(ModuleTest, RefusesHostileFilesBeforeReadingPastThem) {
  struct Case {
    std::string path;
    const char* message_part;
  };
  const std::string folder = testing::TempDir() + "module_folder";
  std::filesystem::create_directories(folder);
  const std::string empty = Write("empty_module.so", {});
  // ELF64 header fields: e_shoff at 0x28, e_shentsize at 0x3A, e_shnum at 0x3C, e_shstrndx at
  // 0x3E; in a section entry sh_offset at 0x18 and sh_size at 0x20, which in section 0 carries
  // the count when e_shnum is 0.
  constexpr Where kHeader = Where::kHeader;
  constexpr Where kZero = Where::kSectionZero;
  constexpr Where kNames = Where::kNamesEntry;
  const std::uint64_t kHuge = ~std::uint64_t{0};
  const Case cases[] = {
      {folder, "is a folder, not a module file"},
      {"/dev/zero", "is not a regular file"},
      {empty, "not an ELF file"},
      // Entries of no size and a count near 2^64: the same bytes read for ever.
      {CopyWithElfPatched("zero_entries.so",
                          {{kHeader, 0x3A, 2, 0}, {kHeader, 0x3C, 2, 0}, {kZero, 0x20, 8, kHuge}}),
       "section entries of 0 bytes"},
      {CopyWithElfPatched("huge_count.so", {{kHeader, 0x3C, 2, 0}, {kZero, 0x20, 8, kHuge}}),
       "section table of 18446744073709551615 entries runs past the end of the file"},
      {CopyWithElfPatched("table_past_end.so", {{kHeader, 0x28, 8, kHuge - 8}}),
       "runs past the end of the file"},
      {CopyWithElfPatched("names_index.so", {{kHeader, 0x3E, 2, 0xFFFE}}), "section names missing"},
      {CopyWithElfPatched("names_size.so", {{kNames, 0x20, 8, kHuge}}),
       "section names run past the end of the file"},
      {CopyWithElfPatched("names_offset.so", {{kNames, 0x18, 8, kHuge - 4}}),
       "section names run past the end of the file"},
  };
  for (const Case& c : cases) {
    try {
      const std::vector<unsigned char> list =
          simhost::ReadElfSection(c.path, simhost::kPiplSectionName);
      ADD_FAILURE() << c.path << ": read " << list.size() << " bytes";
    } catch (const simhost::ModuleError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.path), std::string::npos) << message;
      EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
    }
  }
}

TEST(ModuleTest, ListsTheEffectFromItsPropertyList) {
  const simhost::Module module(PLINKET_MODULE_PATH);
  EXPECT_EQ(module.pipl().kind, "eFKT");
  EXPECT_EQ(module.pipl().name, "QX Plinket");
  EXPECT_EQ(module.pipl().category(), "Simulation");
  EXPECT_EQ(module.pipl().match_name, "QX Plinket");
  EXPECT_EQ(module.pipl().entry_point, "MainEntry");
  EXPECT_EQ(module.pipl_bytes().size(), 318u);
}

TEST(ModuleTest, TheResolvedEntryPointAnswersGlobalSetupWithTheListedVersion) {
  const simhost::Module module(PLINKET_MODULE_PATH);
  ASSERT_NE(module.entry(), nullptr);
  simhost::InstrumentedHost host(module.entry());
  auto call = host.NewCall(PF_Cmd_GLOBAL_SETUP);
  ASSERT_EQ(host.Run(*call), PF_Err_NONE);
  EXPECT_EQ(call->out_data.my_version, module.pipl().version);
  EXPECT_EQ(call->out_data.out_flags, module.pipl().out_flags);
  EXPECT_EQ(call->out_data.out_flags2, module.pipl().out_flags2);
}

TEST(ModuleTest, TakesTheEntryPointNameFromTheList) {
  // The list names a function the module does not export: loading fails on that name, so the
  // host cannot be falling back on a name of its own.
  const std::string path = CopyWithListPatched("renamed_entry.so", "MainEntry", "MainEntrz");
  try {
    const simhost::Module module(path);
    ADD_FAILURE() << "loaded";
  } catch (const simhost::ModuleError& error) {
    EXPECT_NE(std::string(error.what()).find("no entry point named MainEntrz"), std::string::npos)
        << error.what();
  }
}

TEST(ModuleTest, RefusesFilesItCannotUseNamingTheFileAndTheFault) {
  struct Case {
    std::string path;
    const char* message_part;
  };
  const std::string not_elf = testing::TempDir() + "not_a_module.so";
  std::ofstream(not_elf) << "plain text, not a module";
  const std::string truncated = testing::TempDir() + "truncated.so";
  {
    const std::vector<unsigned char> bytes = ReadAll(PLINKET_MODULE_PATH);
    std::ofstream(truncated, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), 100);
  }
  const Case cases[] = {
      {testing::TempDir() + "no_such_module.so", "cannot open"},
      {not_elf, "not an ELF file"},
      {truncated, "truncated"},
      {CopyWithSectionRenamed("no_list.so"), "carries no property list"},
  };
  for (const Case& c : cases) {
    try {
      const simhost::Module module(c.path);
      ADD_FAILURE() << c.path << ": loaded";
    } catch (const simhost::ModuleError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.path), std::string::npos) << message;
      EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
    }
  }
}

}  // namespace
