// Ctrl-C (SIGINT) and SIGTERM during a run: the first one asks the run to stop after the frames
// already being rendered, which are finished and written whole; a second one ends the program
// at once (a frame then being written is left only under its temporary name, never under its
// final one).
#pragma once

namespace plinket {

class InterruptWatch {
 public:
  // Installs the handlers for the lifetime of the object; the previous ones come back after.
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  bool Requested() const;
};

}  // namespace plinket
