// The call records of the effect API: PF_InData and PF_OutData, with the host's interaction
// callbacks, utility callbacks (world copy and fill, pixel iteration, the ANSI block) and the
// sampling parameter block.
#pragma once

#include "hostapi/pf_params.h"

#pragma pack(push, 8)

extern "C" {

struct SPBasicSuite;
struct PF_InData;

// Sampling parameters; positions handed to a sampler are 16.16 in src's pixel grid.
typedef struct {
  PF_Fixed x_radius;
  PF_Fixed y_radius;
  PF_Fixed area;
  PF_EffectWorld* src;
  A_long samp_behave;
  A_long allow_asynch;
  A_long motion_blur;
  A_long comp_mode;
  PF_PixelPtr mask0;
  A_u_char* fcm_table;
  A_u_char* fcm_table_alpha;
  A_long reserved[8];
} PF_SampPB;

typedef PF_Err (*PF_IteratePixel8Func)(void* refcon, A_long x, A_long y, PF_Pixel8* in,
                                       PF_Pixel8* out);
typedef PF_Err (*PF_IteratePixel16Func)(void* refcon, A_long x, A_long y, PF_Pixel16* in,
                                        PF_Pixel16* out);
typedef PF_Err (*PF_IteratePixelFloatFunc)(void* refcon, A_long x, A_long y, PF_PixelFloat* in,
                                           PF_PixelFloat* out);

typedef struct {
  PF_FpLong (*atan)(PF_FpLong);
  PF_FpLong (*atan2)(PF_FpLong y, PF_FpLong x);
  PF_FpLong (*ceil)(PF_FpLong);
  PF_FpLong (*cos)(PF_FpLong);
  PF_FpLong (*exp)(PF_FpLong);
  PF_FpLong (*fabs)(PF_FpLong);
  PF_FpLong (*floor)(PF_FpLong);
  PF_FpLong (*fmod)(PF_FpLong x, PF_FpLong y);
  PF_FpLong (*hypot)(PF_FpLong x, PF_FpLong y);
  PF_FpLong (*log)(PF_FpLong);
  PF_FpLong (*log10)(PF_FpLong);
  PF_FpLong (*pow)(PF_FpLong x, PF_FpLong y);
  PF_FpLong (*sin)(PF_FpLong);
  PF_FpLong (*sqrt)(PF_FpLong);
  PF_FpLong (*tan)(PF_FpLong);
  int (*sprintf)(A_char* buffer, const A_char* format, ...);
  A_char* (*strcpy)(A_char* dest, const A_char* src);
  PF_FpLong (*asin)(PF_FpLong);
  PF_FpLong (*acos)(PF_FpLong);
} PF_ANSICallbacks;

typedef struct {
  // Copies src into dst; null rectangles mean the whole world.
  PF_Err (*copy)(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r,
                 PF_Rect* dst_r);
  // Fills a rectangle of world (null: all of it) with color (null: transparent black).
  PF_Err (*fill)(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_Rect* dst_rect,
                 PF_EffectWorld* world);
  // Calls pix_fn once for every pixel of dst (or of area), possibly on several threads, and
  // reports progress from progress_base to progress_final.
  PF_Err (*iterate)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                    PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                    PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst);
  PF_Err (*iterate16)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                      PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                      PF_IteratePixel16Func pix_fn, PF_EffectWorld* dst);
  void* reserved[8];
  PF_ANSICallbacks ansi;
} PF_UtilCallbacks;

typedef struct {
  PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time,
                           A_long time_step, A_u_long time_scale, PF_ParamDef* param);
  PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
  PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDef* def);
  PF_Err (*abort)(PF_ProgPtr effect_ref);
  // A non-zero result asks the effect to stop.
  PF_Err (*progress)(PF_ProgPtr effect_ref, A_long current, A_long total);
  void* reserved[8];
} PF_InteractCallbacks;

typedef struct PF_InData {
  PF_InteractCallbacks inter;
  PF_UtilCallbacks* utils;
  PF_ProgPtr effect_ref;
  PF_Quality quality;
  PF_SpecVersion version;
  A_long serial_num;
  A_long appl_id;
  A_long num_params;
  A_long reserved;
  A_long what_cpu;
  A_long what_fpu;
  A_long current_time;
  A_long time_step;
  A_long total_time;
  A_long local_time_step;
  A_u_long time_scale;
  PF_Field field;
  PF_Fixed shutter_angle;
  // Full-resolution size of the layer, in layer pixels.
  A_long width;
  A_long height;
  PF_Rect extent_hint;
  A_long output_origin_x;
  A_long output_origin_y;
  PF_RationalScale downsample_x;
  PF_RationalScale downsample_y;
  PF_RationalScale pixel_aspect_ratio;
  A_long in_flags;
  void* global_data;
  void* sequence_data;
  void* frame_data;
  A_long start_sampL;
  A_long dur_sampL;
  A_long total_sampL;
  void* src_snd;
  SPBasicSuite* pica_basicP;
  A_long pre_effect_source_origin_x;
  A_long pre_effect_source_origin_y;
  PF_Fixed shutter_phase;
} PF_InData;

constexpr int PF_MAX_EFFECT_NAME_LEN = 31;
constexpr int PF_MAX_EFFECT_MSG_LEN = 255;

typedef struct PF_OutData {
  A_u_long my_version;
  A_char name[PF_MAX_EFFECT_NAME_LEN + 1];
  void* global_data;
  A_long num_params;
  void* sequence_data;
  A_long flat_sdata_size;
  void* frame_data;
  A_long width;
  A_long height;
  PF_Point origin;
  A_long out_flags;
  A_char return_msg[PF_MAX_EFFECT_MSG_LEN + 1];
  A_long start_sampL;
  A_long dur_sampL;
  void* dest_snd;
  A_long out_flags2;
} PF_OutData;

}  // extern "C"

#pragma pack(pop)
