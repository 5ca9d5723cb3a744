// How the program ends on a fault: the one-line message on stderr and the exit code of its kind
// (2 for the command line, 1 for anything found while running). Shared by the program and the
// shared object of its file commands, which reports its own faults the same way.
#pragma once

#include <cstdio>
#include <exception>
#include <new>

#include "renderer/base/printable_text.h"
#include "renderer/base/run_failure.h"

namespace plinket {

template <typename Body>
int ExitCodeOf(Body&& body) {
  try {
    return body();
  } catch (const UsageError& error) {
    std::fprintf(stderr, "plinket: %s\n", Printable(error.what()).c_str());
    return kExitUsage;
  } catch (const RunError& error) {
    std::fprintf(stderr, "plinket: %s\n", Printable(error.what()).c_str());
    return kExitRuntime;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "plinket: out of memory\n");
    return kExitRuntime;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "plinket: %s\n", Printable(error.what()).c_str());
    return kExitRuntime;
  }
}

}  // namespace plinket
