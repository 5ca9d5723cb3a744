// An effect module loaded from its file as the host loads it: the property list read from the
// file (an ELF section on Linux, a PIPL resource on Windows), then the library loaded and the
// entry point resolved by the name the list gives. The library stays loaded while the Module
// lives.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostapi/pf_entry.h"
#include "simhost/module/pipl_reader.h"

namespace simhost {

// Where modules carry their property list: the section of an ELF module, the resource of a
// Windows one.
inline constexpr char kPiplSectionName[] = ".plinket_pipl";
inline constexpr char kPiplResourceType[] = "PIPL";
inline constexpr int kPiplResourceId = 16000;
inline constexpr int kPiplResourceLanguage = 1033;

class ModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Module {
 public:
  // Throws ModuleError naming the file and what failed: the file cannot be read, carries no
  // property list, the list is malformed, the library does not load, or it exports no function
  // of the entry point's name.
  explicit Module(const std::string& path);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const std::string& path() const { return path_; }
  const PiplInfo& pipl() const { return pipl_; }
  const std::vector<unsigned char>& pipl_bytes() const { return pipl_bytes_; }
  PF_MainEntryFunc entry() const { return entry_; }

 private:
  std::string path_;
  std::vector<unsigned char> pipl_bytes_;
  PiplInfo pipl_;
  void* handle_ = nullptr;
  PF_MainEntryFunc entry_ = nullptr;
};

// The property list bytes carried in an ELF file's section of the given name, read from the file
// alone. Throws ModuleError when the file is not a little-endian ELF file or has no such section.
std::vector<unsigned char> ReadElfSection(const std::string& path, const std::string& section);

}  // namespace simhost
