// A suite of our own hosts (not of the effect API): a host that wants more of a render than its
// pixels offers it, and only to the renders it wants it of, so an effect asks for it and goes on
// without it when the host answers that it has none. Through it the render hands out what it
// made its pixels from: the surface (each pixel's height and normal) and the drops that made it.
#pragma once

#include "hostapi/pf_world.h"

#pragma pack(push, 8)

extern "C" {

#define kPlinketRainPassesSuite "Plinket Rain Passes Suite"
constexpr int32_t kPlinketRainPassesSuiteVersion1 = 1;

// One drop alive in the frame rendered, in the order the render added its ring.
typedef struct {
  // Host time of the frame it fell on, a whole number of local frame steps before the current
  // time's grid point.
  A_long birth_time;
  // Its index among the candidate drops of that frame.
  A_long candidate;
  // Local frame steps from its fall to the current time.
  PF_FpLong age;
  // Its centre in full-resolution layer pixels from the layer's top-left corner.
  PF_FpLong x;
  PF_FpLong y;
  // Its height scale, the distance of its front from the centre in full-resolution pixels, and
  // its phase in radians per full-resolution pixel behind the front, all at the current time.
  PF_FpLong amplitude;
  PF_FpLong radius;
  PF_FpLong wave_factor;
} PlinketRainDrop;

typedef struct {
  // A float world (PF_PixelFormat_ARGB128) of the output world's size and origin, which the
  // render fills with the surface it rendered: alpha the height, red, green and blue the
  // normal's x, y and z. *world is null when the host wants no surface of this render. The
  // host owns the world.
  PF_Err (*surface_world)(PF_ProgPtr effect_ref, PF_EffectWorld** world);
  // Whether the host wants the drops of this render.
  PF_Err (*wants_drops)(PF_ProgPtr effect_ref, PF_Boolean* wanted);
  // One drop; the host copies what it keeps.
  PF_Err (*add_drop)(PF_ProgPtr effect_ref, const PlinketRainDrop* drop);
} PlinketRainPassesSuite1;

}  // extern "C"

#pragma pack(pop)
