// The basic suite through which named suites are acquired, and the PF suites the effect uses:
// worlds, parameter UI, float colours, sampling per depth and the float pixel iterator.
#pragma once

#include "hostapi/pf_callbacks.h"

#pragma pack(push, 8)

extern "C" {

typedef int32_t SPErr;
constexpr SPErr kSPNoError = 0;
constexpr SPErr kSPSuiteNotFoundError = 0x53214e46;  // 'S!NF'

// A table of function pointers shared with the host in binary form: the order and the signatures
// of the members are its layout, so none may be moved, removed or inserted.
typedef struct SPBasicSuite {
  // Fills *suite and returns 0, or returns non-zero when the host has no such suite.
  SPErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
  // Takes the name and version again, not the pointer AcquireSuite gave, so a caller has to keep
  // both to balance each acquire.
  SPErr (*ReleaseSuite)(const char* name, int32_t version);
  A_Boolean (*IsEqual)(const char* token1, const char* token2);
  SPErr (*AllocateBlock)(size_t size, void** block);
  SPErr (*FreeBlock)(void* block);
  SPErr (*ReallocateBlock)(void* block, size_t new_size, void** new_block);
  SPErr (*Undefined)(void);
} SPBasicSuite;

// A suite's name and version are passed to AcquireSuite together, and the version decides which
// struct the returned pointer may be read as.
#define kPFWorldSuite "PF World Suite"
constexpr int32_t kPFWorldSuiteVersion2 = 2;
typedef struct {
  // A world made here is given back through PF_DisposeWorld of the same suite.
  PF_Err (*PF_NewWorld)(PF_ProgPtr effect_ref, A_long width, A_long height, PF_Boolean clear_pix,
                        PF_PixelFormat pixel_format, PF_EffectWorld* world);
  PF_Err (*PF_DisposeWorld)(PF_ProgPtr effect_ref, PF_EffectWorld* world);
  // Answers with the format itself, so it can tell float worlds, which PF_WorldFlag_DEEP alone
  // cannot.
  PF_Err (*PF_GetPixelFormat)(const PF_EffectWorld* world, PF_PixelFormat* pixel_format);
} PF_WorldSuite2;

#define kPFParamUtilsSuite "PF Param Utils Suite"
constexpr int32_t kPFParamUtilsSuiteVersion2 = 2;
typedef struct {
  // Changes how the control at index looks (enabled, disabled, collapsed) to match def.
  PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, PF_ParamIndex index, const PF_ParamDef* def);
  void* reserved[6];
} PF_ParamUtilsSuite2;

#define kPFColorParamSuite "PF ColorParamSuite"
constexpr int32_t kPFColorParamSuiteVersion1 = 1;
typedef struct {
  // Takes the whole parameter definition, whose colour record holds 8-bit channels, and writes the
  // colour with float channels.
  PF_Err (*PF_GetFloatingPointColorFromColorDef)(PF_ProgPtr effect_ref, const PF_ParamDef* def,
                                                 PF_PixelFloat* color);
} PF_ColorParamSuite1;

#define kPFSampling8Suite "PF Sampling8 Suite"
#define kPFSampling16Suite "PF Sampling16 Suite"
#define kPFSamplingFloatSuite "PF SamplingFloat Suite"
constexpr int32_t kPFSamplingSuiteVersion1 = 1;

// x and y are 16.16 fixed-point positions, so 1.5 pixels is passed as 0x18000.
typedef PF_Err (*PF_Sample8Func)(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y,
                                 const PF_SampPB* params, PF_Pixel8* dst);
typedef PF_Err (*PF_Sample16Func)(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y,
                                  const PF_SampPB* params, PF_Pixel16* dst);
typedef PF_Err (*PF_SampleFloatFunc)(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y,
                                     const PF_SampPB* params, PF_PixelFloat* dst);

// The three sampling tables list the same kinds of sampler in the same order and differ in the
// pixel type written, so code generic over depth can pair them member by member.
typedef struct {
  PF_Sample8Func nn_sample;
  PF_Sample8Func subpixel_sample;
  PF_Sample8Func area_sample;
} PF_Sampling8Suite1;

typedef struct {
  PF_Sample16Func nn_sample16;
  PF_Sample16Func subpixel_sample16;
  PF_Sample16Func area_sample16;
} PF_Sampling16Suite1;

typedef struct {
  PF_SampleFloatFunc nn_sample_float;
  PF_SampleFloatFunc subpixel_sample_float;
  PF_SampleFloatFunc area_sample_float;
} PF_SamplingFloatSuite1;

#define kPFIterateFloatSuite "PF iterateFloat Suite"
constexpr int32_t kPFIterateFloatSuiteVersion1 = 1;
typedef struct {
  // refcon is passed through untouched to pix_fn, which is how per-call state reaches the function
  // run on each pixel.
  PF_Err (*iterate)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                    PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                    PF_IteratePixelFloatFunc pix_fn, PF_EffectWorld* dst);
  void* reserved[4];
} PF_iterateFloatSuite1;

}  // extern "C"

#pragma pack(pop)
