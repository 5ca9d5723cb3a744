// The temporaries a run ended by force (KILL, a lost node) left beside the frames it was writing
// (whole_file_write.h: ".NAME.part<pid>"), found for another run's frames and removed. Only
// those whose process no longer runs on this machine are taken: never a frame of anyone's, while
// one of a process still running may yet become its frame. Each folder is listed once.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace plinket {

class LeftTemporaries {
 public:
  // Removes the left temporaries of the frame at path; returns how many went.
  int RemoveFor(const std::string& path);

 private:
  // Each folder's names that look like temporaries, sorted.
  std::map<std::string, std::vector<std::string>> folders_;
};

}  // namespace plinket
