#include "renderer/run/interrupt_watch.h"

#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdlib>

namespace plinket {

namespace {

// A signal handler can only reach the program through flags like these.
volatile std::sig_atomic_t interrupts = 0;
volatile std::sig_atomic_t ending_signal = 0;

constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
struct sigaction previous[sizeof kWatched / sizeof kWatched[0]];

extern "C" void OnSignal(int signal) {
  if (signal == SIGINT && interrupts == 0) {
    interrupts = 1;
    return;
  }
  if (ending_signal == 0) {
    ending_signal = signal;
  }
}

}  // namespace

InterruptWatch::InterruptWatch() {
  interrupts = 0;
  ending_signal = 0;
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  // Not restarted: a call waiting on a pipe, FIFO or terminal (which a signal reaches on the
  // main thread, where the kernel sends it first) returns at once, so the run hears the signal
  // rather than waiting on; reads and writes of files are never interrupted. The waits of our
  // own poll, and every call here goes on after EINTR where it must.
  action.sa_flags = 0;
  for (std::size_t i = 0; i < sizeof kWatched / sizeof kWatched[0]; ++i) {
    sigaction(kWatched[i], &action, &previous[i]);
  }
}

InterruptWatch::~InterruptWatch() {
  for (std::size_t i = 0; i < sizeof kWatched / sizeof kWatched[0]; ++i) {
    sigaction(kWatched[i], &previous[i], nullptr);
  }
}

bool InterruptWatch::Requested() const {
  return interrupts != 0;
}

int InterruptWatch::Ending() const {
  return ending_signal;
}

void InterruptWatch::EndNow() const {
  const int signal = ending_signal != 0 ? static_cast<int>(ending_signal) : SIGINT;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal);
  // Only reached if the signal's default is to go on, which none of the watched ones is.
  std::_Exit(128 + signal);
}

}  // namespace plinket
