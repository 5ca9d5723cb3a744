// The host's basic suite: AcquireSuite and ReleaseSuite over the suite registry, with absent
// suites from the faults and every acquisition and release kept in the ledger. Its functions
// take no effect reference, so they serve the call running on the calling thread.
#pragma once

#include "hostapi/pf_suites.h"

namespace simhost {

SPBasicSuite MakeBasicSuite();

}  // namespace simhost
