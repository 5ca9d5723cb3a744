#include "renderer/image_open.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

#include "renderer/bmp_rle_depth.h"
#include "renderer/heif_picture_size.h"
#include "renderer/jpeg_iptc_block.h"
#include "renderer/rla_channel_groups.h"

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

// The library's readers by the extensions they are named for ("jpeg:jpg,jpe;png:png;...").
std::map<std::string, std::string> ReadersByExtension() {
  std::string list;
  OIIO::getattribute("extension_list", list);
  std::map<std::string, std::string> readers;
  std::string_view rest = list;
  while (!rest.empty()) {
    const std::string_view entry = rest.substr(0, rest.find(';'));
    rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
    const std::size_t colon = entry.find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    std::string_view extensions = entry.substr(colon + 1);
    while (!extensions.empty()) {
      const std::string_view extension = extensions.substr(0, extensions.find(','));
      extensions.remove_prefix(std::min(extensions.size(), extension.size() + 1));
      readers.emplace("." + std::string(extension), std::string(entry.substr(0, colon)));
    }
  }
  return readers;
}

std::string ReaderFor(const std::string& path) {
  static const std::map<std::string, std::string> readers = ReadersByExtension();
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto found = readers.find(extension);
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
