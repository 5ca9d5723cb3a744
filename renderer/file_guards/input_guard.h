// The files a run reads, known by identity, and the check that nothing the run writes is one of
// them: an output or preview name that reaches an input through another spelling, a symbolic
// link or a hard link is refused like the input's own name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "renderer/file_guards/file_identity.h"
#include "renderer/frames/frame_pattern.h"
#include "renderer/frames/frame_range.h"

namespace plinket {

class InputGuard {
 public:
  explicit InputGuard(const std::vector<std::string>& inputs);

  // Throws RunError naming option and the input when path is one of the inputs.
  void Check(const std::string& path, const std::string& option) const;
  // The same for the file of every frame of frames. A pattern whose field lies in the file
  // name is checked by listing its folder once, so a run of millions of frames starts at once.
  void Check(const FramePattern& output, const FrameRange& frames, const std::string& option) const;

 private:
  std::map<FileIdentity, std::string> inputs_;
};

}  // namespace plinket
