#include "renderer/file_guards/input_guard.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "renderer/base/number_text.h"
#include "renderer/base/run_failure.h"

namespace plinket {

namespace fs = std::filesystem;

InputGuard::InputGuard(const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    if (const auto identity = IdentityOf(input)) {
      inputs_.emplace(*identity, input);
    }
  }
}

void InputGuard::Check(const std::string& path, const std::string& option) const {
  if (inputs_.empty()) {
    return;
  }
  const auto identity = IdentityOf(path);
  if (!identity) {
    return;
  }
  if (const auto found = inputs_.find(*identity); found != inputs_.end()) {
    throw RunError(option + " \"" + path + "\" would overwrite the input \"" + found->second +
                   "\"");
  }
}

void InputGuard::Check(const FramePattern& output, const FrameRange& frames,
                       const std::string& option) const {
  if (inputs_.empty()) {
    return;
  }
  const fs::path first(output.PathFor(frames.First()));
  const fs::path last(output.PathFor(frames.Last()));
  if (frames.Count() > 1 && first.parent_path() == last.parent_path()) {
    // Distinct frame numbers have distinct digits, so a field that leaves the folder of the
    // first and the last frame alike lies in the file name: only files already in the folder
    // can be inputs, and each of those names at most a few frame numbers among its digits.
    const fs::path folder = first.parent_path().empty() ? fs::path(".") : first.parent_path();
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
      const auto identity = IdentityOf(entry->path().string());
      if (!identity || inputs_.count(*identity) == 0) {
        continue;
      }
      // The frame's digits may touch digits of the name around them ("take1" + "5"), so every
      // run of digits within the name is tried, as either sign.
      const std::string name = entry->path().filename().string();
      for (std::size_t start = 0; start < name.size(); ++start) {
        for (std::size_t stop = start; stop < name.size() && stop - start < 18 &&
                                       std::isdigit(static_cast<unsigned char>(name[stop]));
             ++stop) {
          const auto frame = ParseInteger(name.substr(start, stop - start + 1));
          if (!frame) {
            continue;
          }
          // A negative frame's digits follow its sign.
          for (const std::int64_t candidate : {*frame, -*frame}) {
            if (frames.Contains(candidate)) {
              Check(output.PathFor(candidate), option);
            }
          }
        }
      }
    }
    return;
  }
  frames.ForEach([&](std::int64_t frame) { Check(output.PathFor(frame), option); });
}

}  // namespace plinket
