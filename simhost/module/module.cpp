#include "simhost/module/module.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace simhost {
namespace {

uint64_t LittleEndian(const std::vector<unsigned char>& bytes, uint64_t at, int size,
                      const std::string& path) {
  if (at > bytes.size() || static_cast<uint64_t>(size) > bytes.size() - at) {
    throw ModuleError(path + ": ELF file truncated");
  }
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | bytes[at + static_cast<uint64_t>(i)];
  }
  return value;
}

// The fields of an ELF file's section table this reader needs, for both file classes.
struct ElfLayout {
  int word = 8;  // size of an address or offset
  uint64_t section_table = 0;
  uint64_t section_entry_size = 0;
  uint64_t section_count = 0;
  uint64_t names_section = 0;
  uint64_t name_at = 0, offset_at = 0, size_at = 0, link_at = 0;
};

ElfLayout ReadLayout(const std::vector<unsigned char>& file, const std::string& path) {
  if (file.size() < 16 || std::memcmp(file.data(),
                                      "\x7F"
                                      "ELF",
                                      4) != 0) {
    throw ModuleError(path + ": not an ELF file");
  }
  if (file[5] != 1) {
    throw ModuleError(path + ": not a little-endian ELF file");
  }
  ElfLayout layout;
  const auto read = [&](uint64_t at, int size) { return LittleEndian(file, at, size, path); };
  if (file[4] == 2) {
    layout.word = 8;
    layout.section_table = read(0x28, 8);
    layout.section_entry_size = read(0x3A, 2);
    layout.section_count = read(0x3C, 2);
    layout.names_section = read(0x3E, 2);
    layout.name_at = 0;
    layout.offset_at = 0x18;
    layout.size_at = 0x20;
    layout.link_at = 0x28;
  } else if (file[4] == 1) {
    layout.word = 4;
    layout.section_table = read(0x20, 4);
    layout.section_entry_size = read(0x2E, 2);
    layout.section_count = read(0x30, 2);
    layout.names_section = read(0x32, 2);
    layout.name_at = 0;
    layout.offset_at = 0x10;
    layout.size_at = 0x14;
    layout.link_at = 0x18;
  } else {
    throw ModuleError(path + ": unknown ELF class");
  }
  if (layout.section_table == 0) {
    throw ModuleError(path + ": ELF file has no section table");
  }
  // An entry must hold the fields read from it; a smaller one (even 0, which would make every
  // entry the same bytes) is no section table.
  const uint64_t smallest_entry = layout.word == 8 ? 64 : 40;
  if (layout.section_entry_size < smallest_entry) {
    throw ModuleError(path + ": ELF section entries of " +
                      std::to_string(layout.section_entry_size) + " bytes, fewer than " +
                      std::to_string(smallest_entry));
  }
  // Files with very many sections keep the count and the names' index in section 0.
  const uint64_t first = layout.section_table;
  if (layout.section_count == 0) {
    layout.section_count = read(first + layout.size_at, layout.word);
  }
  if (layout.names_section == 0xFFFF) {
    layout.names_section = read(first + layout.link_at, 4);
  }
  // Every entry lies inside the file, so the count is bounded by the file's size and the walk
  // over the entries ends.
  if (first > file.size() ||
      layout.section_count > (file.size() - first) / layout.section_entry_size) {
    throw ModuleError(path + ": ELF section table of " + std::to_string(layout.section_count) +
                      " entries runs past the end of the file");
  }
  return layout;
}

// The whole file, read only when it is a regular file and only as far as its size: a folder,
// a device such as /dev/zero or a pipe is refused before it is read.
std::vector<unsigned char> ReadFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status)) {
    throw ModuleError(path + ": is a folder, not a module file");
  }
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    throw ModuleError(path + ": is not a regular file (a device, pipe or socket), not a module");
  }
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  std::ifstream in(path, std::ios::binary);
  if (error || !in) {
    throw ModuleError(path + ": cannot open the file");
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  if (static_cast<std::uintmax_t>(in.gcount()) != size) {
    throw ModuleError(path + ": cannot read the file");
  }
  return bytes;
}

// The file a module path names, as a path no loader searches for: a bare name means the file of
// that name in the current folder, never a library found through the system's search path.
std::string LoadablePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? "./" + path : absolute.string();
}

#if defined(_WIN32)
std::string LastErrorText() {
  return "Windows error " + std::to_string(static_cast<unsigned long>(GetLastError()));
}
#endif

}  // namespace

std::vector<unsigned char> ReadElfSection(const std::string& path, const std::string& section) {
  const std::vector<unsigned char> file = ReadFile(path);
  const ElfLayout layout = ReadLayout(file, path);
  const auto read = [&](uint64_t at, int size) { return LittleEndian(file, at, size, path); };
  const auto entry = [&](uint64_t index) {
    return layout.section_table + index * layout.section_entry_size;
  };
  if (layout.names_section >= layout.section_count) {
    throw ModuleError(path + ": ELF section names missing");
  }
  const uint64_t names = read(entry(layout.names_section) + layout.offset_at, layout.word);
  const uint64_t names_size = read(entry(layout.names_section) + layout.size_at, layout.word);
  if (names > file.size() || names_size > file.size() - names) {
    throw ModuleError(path + ": ELF section names run past the end of the file");
  }
  for (uint64_t i = 0; i < layout.section_count; ++i) {
    const uint64_t name = read(entry(i) + layout.name_at, 4);
    if (name >= names_size) {
      continue;
    }
    // A name ends at its terminator or at the end of the names' section, whichever comes first.
    const std::string_view rest(reinterpret_cast<const char*>(file.data() + names + name),
                                static_cast<std::size_t>(names_size - name));
    if (rest.substr(0, rest.find('\0')) != section) {
      continue;
    }
    const uint64_t offset = read(entry(i) + layout.offset_at, layout.word);
    const uint64_t size = read(entry(i) + layout.size_at, layout.word);
    if (offset > file.size() || size > file.size() - offset) {
      throw ModuleError(path + ": section " + section + " runs past the end of the file");
    }
    return std::vector<unsigned char>(file.begin() + static_cast<std::ptrdiff_t>(offset),
                                      file.begin() + static_cast<std::ptrdiff_t>(offset + size));
  }
  throw ModuleError(path + ": carries no property list (no section " + section + ")");
}

#if defined(_WIN32)

Module::Module(const std::string& path) : path_(path) {
  if (std::filesystem::is_directory(path)) {
    throw ModuleError(path + ": is a folder, not a module file");
  }
  HMODULE module = LoadLibraryW(std::filesystem::path(LoadablePath(path)).wstring().c_str());
  if (module == nullptr) {
    throw ModuleError(path + ": the module does not load (" + LastErrorText() + ")");
  }
  handle_ = module;
  try {
    HRSRC resource = FindResourceExA(module, kPiplResourceType, MAKEINTRESOURCEA(kPiplResourceId),
                                     static_cast<WORD>(kPiplResourceLanguage));
    HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
      throw ModuleError(path + ": carries no property list (no PIPL resource 16000)");
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    pipl_bytes_.assign(bytes, bytes + SizeofResource(module, resource));
    pipl_ = ParsePipl(pipl_bytes_.data(), pipl_bytes_.size());
    entry_ = reinterpret_cast<PF_MainEntryFunc>(
        reinterpret_cast<void*>(GetProcAddress(module, pipl_.entry_point.c_str())));
    if (entry_ == nullptr) {
      throw ModuleError(path + ": exports no entry point named " + pipl_.entry_point);
    }
  } catch (const PiplError& error) {
    FreeLibrary(module);
    throw ModuleError(path + ": " + error.what());
  } catch (...) {
    FreeLibrary(module);
    throw;
  }
}

Module::~Module() {
  FreeLibrary(static_cast<HMODULE>(handle_));
}

#else

Module::Module(const std::string& path) : path_(path) {
  pipl_bytes_ = ReadElfSection(path, kPiplSectionName);
  try {
    pipl_ = ParsePipl(pipl_bytes_.data(), pipl_bytes_.size());
  } catch (const PiplError& error) {
    throw ModuleError(path + ": " + error.what());
  }
  handle_ = dlopen(LoadablePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    throw ModuleError(path + ": the module does not load (" + (why ? why : "unknown") + ")");
  }
  entry_ = reinterpret_cast<PF_MainEntryFunc>(dlsym(handle_, pipl_.entry_point.c_str()));
  if (entry_ == nullptr) {
    dlclose(handle_);
    throw ModuleError(path + ": exports no entry point named " + pipl_.entry_point);
  }
}

Module::~Module() {
  dlclose(handle_);
}

#endif

}  // namespace simhost
