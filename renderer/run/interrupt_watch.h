// Signals during a run. The first Ctrl-C (SIGINT) asks the run to stop after the frames already
// being rendered, which are finished and written whole. A second Ctrl-C, SIGTERM, SIGHUP and
// SIGPIPE (a closed terminal or pipe) end the run at once: the caller lets a frame being written
// finish, so only whole frames and no temporary files are left, and then the program ends by
// the signal itself, which gives the shell's exit code (130, 143, 129, 141).
#pragma once

namespace plinket {

class InterruptWatch {
 public:
  // Installs the handlers for the lifetime of the object; the previous ones come back after.
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // A Ctrl-C came: stop starting frames.
  bool Requested() const;
  // The signal that ends the run at once, or 0.
  int Ending() const;
  // Ends the program by the signal Ending() names, as if its handler had never been installed.
  [[noreturn]] void EndNow() const;
};

}  // namespace plinket
