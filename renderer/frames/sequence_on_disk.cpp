/*
 * Lists the folder once, keeps the numbers of matching regular files and sorts them, so the later
 * checks need only neighbours and the two ends. The range returned is built from those ends alone;
 * it stands for every number between them because a gap has thrown by then.
 */
#include "renderer/frames/sequence_on_disk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "renderer/base/run_failure.h"

namespace plinket {

FrameRange FramesOnDisk(const FramePattern& pattern) {
  const std::string where = "input sequence \"" + pattern.Text() + "\"";
  if (pattern.FieldInFolderName()) {
    throw UsageError(where + " numbers its folders, which cannot be listed; say which frames " +
                     "with --frames");
  }
  const std::string folder_text = pattern.FolderText();
  // An empty folder text is listed as ".", but names are matched with the pattern's own text in
  // front, so no "./" gets into the comparison.
  const std::filesystem::path folder = folder_text.empty() ? "." : folder_text;
  std::vector<std::int64_t> found;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (const auto frame = pattern.FrameOf(folder_text + entry->path().filename().string())) {
      // Kept apart from error, so an entry whose type cannot be read is skipped without ending the
      // listing.
      std::error_code kind_error;
      if (entry->is_regular_file(kind_error)) {
        found.push_back(*frame);
      }
    }
  }
  if (error) {
    throw RunError(where + ": its folder \"" + folder.string() +
                   "\" cannot be read: " + error.message());
  }
  if (found.empty()) {
    throw RunError(where + " has no frame on disk (no file such as \"" + pattern.PathFor(1) +
                   "\")");
  }
  std::sort(found.begin(), found.end());
  // Directory order is unspecified, hence the sort: 6, 3, 4 becomes 3, 4, 6, and 6 after 4 reports
  // frame 5.
  for (std::size_t i = 1; i < found.size(); ++i) {
    if (found[i] != found[i - 1] + 1) {
      throw RunError(where + " lacks frame " + std::to_string(found[i - 1] + 1) + " (\"" +
                     pattern.PathFor(found[i - 1] + 1) + "\") between its frames " +
                     std::to_string(found.front()) + " and " + std::to_string(found.back()) +
                     "; give --frames to render part of it");
    }
  }
  if (found.front() < -kMaxFrame || found.back() > kMaxFrame) {
    throw RunError(where + " holds frame numbers beyond " + std::to_string(kMaxFrame));
  }
  return FrameRange::Between(found.front(), found.back());
}

}  // namespace plinket
