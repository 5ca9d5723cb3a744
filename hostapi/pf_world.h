// Pixels and worlds (image buffers) as the host hands them to the effect. Channels are stored in
// the order alpha, red, green, blue; 16-bit channels run 0..32768, float channels are unbounded.
#pragma once

#include "hostapi/pf_basic.h"

#pragma pack(push, 8)

extern "C" {

typedef struct {
  A_u_char alpha, red, green, blue;
} PF_Pixel8;
typedef PF_Pixel8 PF_Pixel;

typedef struct {
  A_u_short alpha, red, green, blue;
} PF_Pixel16;

typedef struct {
  PF_FpShort alpha, red, green, blue;
} PF_PixelFloat;
typedef PF_PixelFloat PF_Pixel32;

typedef PF_Pixel* PF_PixelPtr;

constexpr A_long PF_MAX_CHAN8 = 255;
constexpr A_long PF_MAX_CHAN16 = 32768;

enum : A_long {
  PF_WorldFlag_DEEP = 1L << 0,
  PF_WorldFlag_WRITEABLE = 1L << 1,
  PF_WorldFlag_RESERVED0 = 1L << 24
};

// A world's pixel format, a four-character code.
typedef A_long PF_PixelFormat;
enum : A_long {
  PF_PixelFormat_ARGB32 = 0x62677261,
  PF_PixelFormat_ARGB64 = 0x36316561,
  PF_PixelFormat_ARGB128 = 0x32336561,
  PF_PixelFormat_INVALID = 0x66646162
};

// One image buffer. Row y starts y * rowbytes bytes after data; rowbytes may exceed
// width * pixel size. origin_x/origin_y place the buffer's top-left pixel in the layer, in
// host (downsampled) pixels.
typedef struct PF_LayerDef {
  void* reserved0;
  void* reserved1;
  A_long world_flags;
  PF_PixelPtr data;
  A_long rowbytes;
  A_long width;
  A_long height;
  PF_UnionableRect extent_hint;
  void* platform_ref;
  A_long reserved_long1;
  void* reserved_long4;
  PF_RationalScale pix_aspect_ratio;
  void* reserved_long2;
  A_long origin_x;
  A_long origin_y;
  A_long reserved_long3;
  A_long dephault;
} PF_LayerDef;

typedef PF_LayerDef PF_EffectWorld;

}  // extern "C"

#pragma pack(pop)
