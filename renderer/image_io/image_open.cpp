#include "renderer/image_io/image_open.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/strutil.h>

#include <fstream>
#include <map>
#include <string_view>
#include <vector>

#include "renderer/file_guards/bmp_rle_depth.h"
#include "renderer/file_guards/heif_picture_size.h"
#include "renderer/file_guards/jpeg_iptc_block.h"
#include "renderer/file_guards/rla_channel_groups.h"

namespace plinket {

namespace {

// The library's own settings that every read here relies on.
bool SetReadingDefaults() {
  // OpenImageIO's parallel strip decoding crashes on a truncated TIFF (in zlib, from its thread
  // pool, whatever the reader's own thread count); frames are read side by side already.
  OIIO::attribute("threads", 1);
  // A file its own reader refuses is not handed to every other reader in turn: some of those
  // stop the process on bytes they were never meant for (the RLA reader on a damaged JPEG), and
  // compositors choose a reader by the extension too.
  OIIO::attribute("try_all_readers", 0);
  return true;
}

// The library's readers by the extensions they are named for ("jpeg:jpg,jpe;png:png;..."). The
// file is found a reader this way, without the library: its own way of finding one, even
// unopened, has the reader look at the file already (the RLA reader stops the process there).
std::map<std::string, std::string> ReadersByExtension() {
  std::string list;
  OIIO::getattribute("extension_list", list);
  std::map<std::string, std::string> readers;
  for (const std::string& entry : OIIO::Strutil::splits(list, ";")) {
    const std::vector<std::string> named = OIIO::Strutil::splits(entry, ":");
    if (named.size() == 2) {
      for (const std::string& extension : OIIO::Strutil::splits(named[1], ",")) {
        readers.emplace(extension, named[0]);
      }
    }
  }
  return readers;
}

std::string ReaderFor(const std::string& path) {
  static const std::map<std::string, std::string> readers = ReadersByExtension();
  const auto found =
      readers.find(OIIO::Strutil::lower(OIIO::Filesystem::extension(path, /*include_dot=*/false)));
  return found == readers.end() ? std::string() : found->second;
}

// Damage each of these readers takes on trust, looked for before the reader sees the file.
struct DamageCheck {
  std::string_view reader;
  std::string (*fault)(std::istream&);
};
constexpr DamageCheck kDamageChecks[] = {
    {"jpeg", IptcBlockFault},
    {"rla", RlaChannelGroupFault},
    {"bmp", BmpRleDepthFault},
};

std::string DamageIn(const std::string& path, const std::string& reader) {
  if (reader == "heif") {
    return HeifPictureSizeFault(path);  // only the HEIF library can tell
  }
  for (const DamageCheck& check : kDamageChecks) {
    if (check.reader == reader) {
      std::ifstream file(path, std::ios::binary);
      return file ? check.fault(file) : std::string();  // unopened: the reader says why
    }
  }
  return {};
}

}  // namespace

std::unique_ptr<OIIO::ImageInput> OpenImageInput(const std::string& path, std::string& why) {
  static const bool defaults = SetReadingDefaults();
  static_cast<void>(defaults);
  why = DamageIn(path, ReaderFor(path));
  if (!why.empty()) {
    return nullptr;
  }
  auto input = OIIO::ImageInput::open(path);
  if (!input) {
    why = OIIO::geterror();
  }
  return input;
}

}  // namespace plinket
