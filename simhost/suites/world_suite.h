// "PF World Suite" version 2: scratch worlds made and disposed for the effect (kept in the
// host's world table, simhost/pixels/world_table.h, and told to its instruments), and the pixel
// format of any world record the host made.
#pragma once

#include "hostapi/pf_suites.h"

namespace simhost {

const PF_WorldSuite2* WorldSuite2();

}  // namespace simhost
