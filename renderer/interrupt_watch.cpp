#include "renderer/interrupt_watch.h"

#include <csignal>

namespace plinket {

namespace {

// A signal handler can only reach the program through a flag like this one.
volatile std::sig_atomic_t interrupt_requested = 0;

struct sigaction previous_int;
struct sigaction previous_term;

extern "C" void OnInterrupt(int) {
  interrupt_requested = 1;
}

}  // namespace

InterruptWatch::InterruptWatch() {
  interrupt_requested = 0;
  struct sigaction action {};
  action.sa_handler = &OnInterrupt;
  sigemptyset(&action.sa_mask);
  // The handler gives way to the default after the first signal, so a second Ctrl-C ends the
  // program at once.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, &previous_int);
  sigaction(SIGTERM, &action, &previous_term);
}

InterruptWatch::~InterruptWatch() {
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGTERM, &previous_term, nullptr);
}

bool InterruptWatch::Requested() const {
  return interrupt_requested != 0;
}

}  // namespace plinket
