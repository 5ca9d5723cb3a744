/*
 * Sets the error mode of the whole process, so call before loading modules.
 */
#include "windows/load_error_mode.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace wincheck {

void FailModuleLoadsWithoutDialogs() {
#if defined(_WIN32)
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
#endif
}

}  // namespace wincheck
