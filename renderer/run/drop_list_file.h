// The file --drops writes: every drop alive in each frame written, as the effect handed them
// out (hostapi/rain_passes_suite.h), gathered while the frames render and written once, whole,
// at the end of the run (docs/passes.md gives its layout).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "hostapi/rain_passes_suite.h"
#include "renderer/frames/frame_rate.h"

namespace plinket {

class DropListFile {
 public:
  DropListFile(std::string path, FrameRate rate) : path_(std::move(path)), rate_(rate) {}

  // The drops of a frame whose file is written; may be called on several threads at once.
  void Add(std::int64_t frame, std::vector<PlinketRainDrop> drops);

  // The file's text: the frames in order, each drop in the order its ring was added.
  std::string Text() const;
  // Writes the file whole (a temporary renamed into place); throws RunError naming it.
  void Write() const;

 private:
  std::string path_;
  FrameRate rate_;
  mutable std::mutex mutex_;
  std::map<std::int64_t, std::vector<PlinketRainDrop>> frames_;
};

}  // namespace plinket
