// Reading one control's value at any time: check the parameter out from the host, convert the
// one field needed into the unit the render computes in, and check it back in on every path.
// Readers report no errors; when the host cannot deliver a value they return that control's
// default.
#pragma once

#include "hostapi/pf_callbacks.h"

struct CommandContext;

struct PointValue {
  double x;
  double y;
};

// Sliders and angles, in their display unit (a fixed value times 1/65536).
double ReadSlider(PF_InData* in_data, PF_ParamIndex index, A_long what_time, A_long time_step,
                  A_u_long time_scale);
// A point in host pixels of the render.
PointValue ReadPoint(PF_InData* in_data, PF_ParamIndex index, A_long what_time, A_long time_step,
                     A_u_long time_scale);
// The 1-based choice.
A_long ReadPopup(PF_InData* in_data, PF_ParamIndex index, A_long what_time, A_long time_step,
                 A_u_long time_scale);
// Colours at the render's depth; alpha of the 8-bit form is always 255.
PF_Pixel8 ReadColor8(PF_InData* in_data, PF_ParamIndex index, A_long what_time, A_long time_step,
                     A_u_long time_scale);
PF_Pixel16 ReadColor16(CommandContext& context, PF_ParamIndex index, A_long what_time,
                       A_long time_step, A_u_long time_scale);
PF_PixelFloat ReadColorFloat(CommandContext& context, PF_ParamIndex index, A_long what_time,
                             A_long time_step, A_u_long time_scale);

// The colour reader of the depth of Pixel, with the others' arguments.
template <typename Pixel>
Pixel ReadColorAt(CommandContext& context, PF_ParamIndex index, A_long what_time, A_long time_step,
                  A_u_long time_scale);
template <>
PF_Pixel8 ReadColorAt<PF_Pixel8>(CommandContext& context, PF_ParamIndex index, A_long what_time,
                                 A_long time_step, A_u_long time_scale);
template <>
PF_Pixel16 ReadColorAt<PF_Pixel16>(CommandContext& context, PF_ParamIndex index, A_long what_time,
                                   A_long time_step, A_u_long time_scale);
template <>
PF_PixelFloat ReadColorAt<PF_PixelFloat>(CommandContext& context, PF_ParamIndex index,
                                         A_long what_time, A_long time_step, A_u_long time_scale);
