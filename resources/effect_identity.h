// Who the effect is to the host: names, version and the global flags. Global set-up answers
// with these and the property list is built from them, so the two cannot disagree.
#pragma once

#include "hostapi/pf_basic.h"

namespace identity {

inline constexpr char kEffectName[] = "QX Plinket";
inline constexpr char kMatchName[] = "QX Plinket";
inline constexpr char kCategory[] = "$$$/AE/Effect/Category/Simulation=Simulation";
inline constexpr char kEntryPointName[] = "MainEntry";
inline constexpr char kFamily[] = "Ketterfold 1.8.4";
inline constexpr char kPlatformTag[] = "Wintel x64";
inline constexpr char kDescription[] = "Simulate raindrops rippling the layer as a surface.";

// The one version of everything built here: the property list and global set-up carry it, and
// CMake reads these three lines for the project's version, so nothing else states it.
inline constexpr A_long kMajorVersion = 1;
inline constexpr A_long kMinorVersion = 8;
inline constexpr A_long kBugVersion = 0;
inline constexpr A_u_long kEffectVersion =
    PF_VERSION(kMajorVersion, kMinorVersion, kBugVersion, PF_Stage_RELEASE, 0);

inline constexpr A_long kGlobalOutFlags = PF_OutFlag_WIDE_TIME_INPUT | PF_OutFlag_NON_PARAM_VARY |
                                          PF_OutFlag_DEEP_COLOR_AWARE |
                                          PF_OutFlag_SEND_UPDATE_PARAMS_UI;
inline constexpr A_long kGlobalOutFlags2 =
    PF_OutFlag2_SUPPORTS_QUERY_DYNAMIC_FLAGS | PF_OutFlag2_I_USE_3D_LIGHTS |
    PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE |
    PF_OutFlag2_SUPPORTS_THREADED_RENDERING;

static_assert(kEffectVersion == 0x000C0600);
static_assert(kGlobalOutFlags == 0x06000006);
static_assert(kGlobalOutFlags2 == 0x08001405);

}  // namespace identity
