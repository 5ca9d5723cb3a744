// The host's basic suite: AcquireSuite and ReleaseSuite over the host's suites, with the suites
// an attached instrument hides or hands out with an error, and every acquisition and release
// told to the instruments. Its functions take no effect reference, so they serve the call
// running on the calling thread.
#pragma once

#include "hostapi/pf_suites.h"

namespace simhost {

SPBasicSuite MakeBasicSuite();

}  // namespace simhost
