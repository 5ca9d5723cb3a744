// The AEGP suites through which an effect looks at the composition that holds its layer: the
// effect's layer, the composition's layers, light types, transforms and stream values.
#pragma once

#include "hostapi/pf_basic.h"

#pragma pack(push, 8)

extern "C" {

// Pointers to two different incomplete structs: an effect can only pass them back, and the
// compiler rejects a layer where a composition is wanted.
typedef struct _AEGP_Layer* AEGP_LayerH;
typedef struct _AEGP_Comp* AEGP_CompH;

// Seconds are value / scale, so 1001 over 30000 is about 0.033 s. The scale is unsigned and must
// not be zero; a negative time carries its sign in value.
typedef struct {
  A_long value;
  A_u_long scale;
} A_Time;

// Row-vector convention: rows 0..2 are the layer's x, y, z axes in composition space, row 3 the
// layer's origin; a point p maps to p * mat.
typedef struct {
  // The offset sits in mat[3][0..2], not in the last column: with identity axes and row 3 at (100,
  // 50, 0, 1), the point (10, 0, 0, 1) maps to (110, 50, 0, 1).
  A_FpLong mat[4][4];
} A_Matrix4;

typedef A_long AEGP_LTimeMode;
// Names the clock an A_Time is read on. For an unstretched layer whose time starts 2 s into the
// composition, layer time 1 s is composition time 3 s.
enum : A_long { AEGP_LTimeMode_LayerTime = 0, AEGP_LTimeMode_CompTime = 1 };

typedef A_long AEGP_ObjectType;
// Zero is a real type here and in the light types below, so a zeroed variable reads as an AV layer
// or a parallel light, not as NONE.
enum : A_long {
  AEGP_ObjectType_NONE = -1,
  AEGP_ObjectType_AV = 0,
  AEGP_ObjectType_LIGHT = 1,
  AEGP_ObjectType_CAMERA = 2,
  AEGP_ObjectType_TEXT = 3,
  AEGP_ObjectType_VECTOR = 4
};

typedef A_long AEGP_LightType;
enum : A_long {
  AEGP_LightType_NONE = -1,
  AEGP_LightType_PARALLEL = 0,
  AEGP_LightType_SPOT = 1,
  AEGP_LightType_POINT = 2,
  AEGP_LightType_AMBIENT = 3
};

typedef A_long AEGP_LayerStream;
// The numbers jump from 4 to 16, so they cannot index a dense table.
enum : A_long {
  AEGP_LayerStream_ANCHORPOINT = 0,
  AEGP_LayerStream_POSITION = 1,
  AEGP_LayerStream_SCALE = 2,
  AEGP_LayerStream_ROTATION = 3,
  AEGP_LayerStream_OPACITY = 4,
  AEGP_LayerStream_INTENSITY = 16,
  AEGP_LayerStream_COLOR = 17,
  AEGP_LayerStream_CONE_ANGLE = 18,
  AEGP_LayerStream_CONE_FEATHER = 19
};

typedef A_long AEGP_StreamType;
// Both ThreeD types are read from three_d and both TwoD types from two_d; the SPATIAL variants do
// not change the storage.
enum : A_long {
  AEGP_StreamType_NO_DATA = 0,
  AEGP_StreamType_ThreeD_SPATIAL = 1,
  AEGP_StreamType_ThreeD = 2,
  AEGP_StreamType_TwoD_SPATIAL = 3,
  AEGP_StreamType_TwoD = 4,
  AEGP_StreamType_OneD = 5,
  AEGP_StreamType_COLOR = 6
};

typedef struct {
  A_FpLong alpha, red, green, blue;
} AEGP_ColorVal;

typedef struct {
  A_FpLong x, y;
} A_FloatPoint;

typedef struct {
  A_FpLong x, y, z;
} A_FloatPoint3;

// The value of one stream at one time; which member holds it follows the stream's type.
typedef union {
  // The members share storage: one_d overlays three_d.x and color.alpha, so reading the wrong
  // member yields a plausible number and no error.
  A_FloatPoint3 three_d;
  A_FloatPoint two_d;
  A_FpLong one_d;
  AEGP_ColorVal color;
} AEGP_StreamVal2;

#define kAEGPPFInterfaceSuite "AEGP PF Interface Suite"
constexpr int32_t kAEGPPFInterfaceSuiteVersion1 = 1;
typedef struct {
  // The way in to the composition: effect_ref gives the layer, the layer suite gives its parent
  // composition, and that gives the other layers by index.
  A_Err (*AEGP_GetEffectLayer)(PF_ProgPtr effect_ref, AEGP_LayerH* layerPH);
  A_Err (*AEGP_ConvertEffectToCompTime)(PF_ProgPtr effect_ref, A_long what_time,
                                        A_u_long time_scale, A_Time* comp_timePT);
  // Callers find members by offset, so the order and the reserved slots are part of the layout
  // that effect and host must share.
  void* reserved[4];
} AEGP_PFInterfaceSuite1;

#define kAEGPLayerSuite "AEGP Layer Suite"
constexpr int32_t kAEGPLayerSuiteVersion5 = 5;
typedef struct {
  A_Err (*AEGP_GetLayerParentComp)(AEGP_LayerH layerH, AEGP_CompH* compPH);
  A_Err (*AEGP_GetCompNumLayers)(AEGP_CompH compH, A_long* num_layersPL);
  A_Err (*AEGP_GetCompLayerByIndex)(AEGP_CompH compH, A_long layer_indexL, AEGP_LayerH* layerPH);
  A_Err (*AEGP_IsVideoActive)(AEGP_LayerH layerH, AEGP_LTimeMode time_mode, const A_Time* timePT,
                              A_Boolean* is_activePB);
  A_Err (*AEGP_GetLayerObjectType)(AEGP_LayerH layerH, AEGP_ObjectType* object_type);
  A_Err (*AEGP_GetLayerToWorldXformFromView)(AEGP_LayerH layerH, const A_Time* view_timePT,
                                             const A_Time* comp_timePT, A_Matrix4* transform);
  void* reserved[8];
} AEGP_LayerSuite5;

#define kAEGPLightSuite "AEGP Light Suite"
constexpr int32_t kAEGPLightSuiteVersion1 = 1;
typedef struct {
  A_Err (*AEGP_GetLightType)(AEGP_LayerH layerH, AEGP_LightType* light_type);
  A_Err (*AEGP_SetLightType)(AEGP_LayerH layerH, AEGP_LightType light_type);
} AEGP_LightSuite1;

#define kAEGPStreamSuite "AEGP Stream Suite"
constexpr int32_t kAEGPStreamSuiteVersion4 = 4;
typedef struct {
  // The value is plain numbers held in the caller's union, so there is nothing to release.
  A_Err (*AEGP_GetLayerStreamValue)(AEGP_LayerH layerH, AEGP_LayerStream which_stream,
                                    AEGP_LTimeMode time_mode, const A_Time* timePT,
                                    A_Boolean pre_expression, AEGP_StreamVal2* stream_valP,
                                    AEGP_StreamType* stream_typeP);
  void* reserved[8];
} AEGP_StreamSuite4;

}  // extern "C"

#pragma pack(pop)
