#include "params/param_readers.h"

#include <cstring>

#include "host_calls/command_context.h"
#include "params/control_decls.h"
#include "params/param_checkout.h"

namespace {

constexpr double kFixedToDouble = 1.0 / 65536.0;
constexpr float kByteToFloat = static_cast<float>(1.0 / 255.0);

double FixedToDouble(PF_Fixed value) {
  return static_cast<double>(value) * kFixedToDouble;
}

// Sliders and angles both keep their value in the union's first 32-bit field.
PF_Fixed FirstUnionField(const PF_ParamDef& def) {
  PF_Fixed value;
  std::memcpy(&value, &def.u, sizeof value);
  return value;
}

PF_Pixel8 OpaqueDefaultColor(PF_ParamIndex index) {
  PF_Pixel8 color = DeclOf(index).color_dephault;
  color.alpha = PF_MAX_CHAN8;
  return color;
}

// Hosts before effect API 12.11 have no floating-point colour for a colour parameter.
bool HostHasFloatColor(const PF_SpecVersion& version) {
  return version.major > 12 || (version.major == 12 && version.minor >= 11);
}

A_u_short WidenByte(A_u_char c) {
  return static_cast<A_u_short>((static_cast<A_long>(c) * PF_MAX_CHAN16 + 128) / 255);
}

A_u_short DeepFromFloat(PF_FpShort f) {
  const PF_FpShort v = f * static_cast<PF_FpShort>(PF_MAX_CHAN16);
  // Written as "not above zero" so that a NaN from the host lands here too: converting it to an
  // integer would be undefined.
  if (!(v > 0.0f)) {
    return 0;
  }
  if (v >= static_cast<PF_FpShort>(PF_MAX_CHAN16)) {
    return PF_MAX_CHAN16;
  }
  return static_cast<A_u_short>(v);
}

// A NaN channel from the host becomes 0, as the 16-bit reader makes it; float keeps every other
// value, also beyond 0..1.
PF_FpShort FiniteOrZero(PF_FpShort f) {
  return f != f ? 0.0f : f;
}

PF_Pixel16 WidenColor(const PF_Pixel8& c) {
  return {WidenByte(c.alpha), WidenByte(c.red), WidenByte(c.green), WidenByte(c.blue)};
}

PF_PixelFloat ScaleColor(const PF_Pixel8& c) {
  return {static_cast<PF_FpShort>(c.alpha) * kByteToFloat,
          static_cast<PF_FpShort>(c.red) * kByteToFloat,
          static_cast<PF_FpShort>(c.green) * kByteToFloat,
          static_cast<PF_FpShort>(c.blue) * kByteToFloat};
}

enum class HostColor { kDelivered, kCheckoutFailed, kNotDelivered };

// The colour suite is asked only on hosts that have it; a host that has it but cannot supply it
// ends the call with the suite cache's error, after the parameter has been checked back in.
HostColor FloatColorFromHost(CommandContext& context, PF_ParamIndex index, A_long what_time,
                             A_long time_step, A_u_long time_scale, PF_PixelFloat& color) {
  if (!HostHasFloatColor(context.in_data->version)) {
    return HostColor::kNotDelivered;
  }
  const ParamCheckout checkout(context.in_data, index, what_time, time_step, time_scale);
  if (checkout.failed()) {
    return HostColor::kCheckoutFailed;
  }
  const PF_ColorParamSuite1* suite = context.suites.ColorParam();
  const PF_Err err = suite->PF_GetFloatingPointColorFromColorDef(context.in_data->effect_ref,
                                                                 &checkout.def(), &color);
  return err == PF_Err_NONE ? HostColor::kDelivered : HostColor::kNotDelivered;
}

}  // namespace

double ReadSlider(PF_InData* in_data, PF_ParamIndex index, A_long what_time, A_long time_step,
                  A_u_long time_scale) {
  const ParamCheckout checkout(in_data, index, what_time, time_step, time_scale);
  return FixedToDouble(checkout.failed() ? DeclOf(index).dephault
                                         : FirstUnionField(checkout.def()));
}

PointValue ReadPoint(PF_InData* in_data, PF_ParamIndex index, A_long what_time, A_long time_step,
                     A_u_long time_scale) {
  const ParamCheckout checkout(in_data, index, what_time, time_step, time_scale);
  if (checkout.failed()) {
    // The default is a percentage of the layer's size; the caller expects host pixels of the
    // render, as the host would have delivered the untouched control.
    const ControlDecl& control = DeclOf(index);
    return {FixedToDouble(control.x_dephault) * in_data->width / 100.0 * in_data->downsample_x.num /
                in_data->downsample_x.den,
            FixedToDouble(control.y_dephault) * in_data->height / 100.0 *
                in_data->downsample_y.num / in_data->downsample_y.den};
  }
  return {FixedToDouble(checkout.def().u.td.x_value), FixedToDouble(checkout.def().u.td.y_value)};
}

A_long ReadPopup(PF_InData* in_data, PF_ParamIndex index, A_long what_time, A_long time_step,
                 A_u_long time_scale) {
  const ParamCheckout checkout(in_data, index, what_time, time_step, time_scale);
  return checkout.failed() ? DeclOf(index).choice_dephault : checkout.def().u.pd.value;
}

PF_Pixel8 ReadColor8(PF_InData* in_data, PF_ParamIndex index, A_long what_time, A_long time_step,
                     A_u_long time_scale) {
  const ParamCheckout checkout(in_data, index, what_time, time_step, time_scale);
  if (checkout.failed()) {
    return OpaqueDefaultColor(index);
  }
  PF_Pixel8 color = checkout.def().u.cd.value;
  color.alpha = PF_MAX_CHAN8;
  return color;
}

PF_Pixel16 ReadColor16(CommandContext& context, PF_ParamIndex index, A_long what_time,
                       A_long time_step, A_u_long time_scale) {
  PF_PixelFloat color{};
  switch (FloatColorFromHost(context, index, what_time, time_step, time_scale, color)) {
    case HostColor::kDelivered:
      return {DeepFromFloat(color.alpha), DeepFromFloat(color.red), DeepFromFloat(color.green),
              DeepFromFloat(color.blue)};
    case HostColor::kCheckoutFailed:
      return WidenColor(OpaqueDefaultColor(index));
    case HostColor::kNotDelivered:
      break;
  }
  return WidenColor(ReadColor8(context.in_data, index, what_time, time_step, time_scale));
}

PF_PixelFloat ReadColorFloat(CommandContext& context, PF_ParamIndex index, A_long what_time,
                             A_long time_step, A_u_long time_scale) {
  PF_PixelFloat color{};
  switch (FloatColorFromHost(context, index, what_time, time_step, time_scale, color)) {
    case HostColor::kDelivered:
      return {FiniteOrZero(color.alpha), FiniteOrZero(color.red), FiniteOrZero(color.green),
              FiniteOrZero(color.blue)};
    case HostColor::kCheckoutFailed:
      return ScaleColor(OpaqueDefaultColor(index));
    case HostColor::kNotDelivered:
      break;
  }
  return ScaleColor(ReadColor8(context.in_data, index, what_time, time_step, time_scale));
}

template <>
PF_Pixel8 ReadColorAt<PF_Pixel8>(CommandContext& context, PF_ParamIndex index, A_long what_time,
                                 A_long time_step, A_u_long time_scale) {
  return ReadColor8(context.in_data, index, what_time, time_step, time_scale);
}

template <>
PF_Pixel16 ReadColorAt<PF_Pixel16>(CommandContext& context, PF_ParamIndex index, A_long what_time,
                                   A_long time_step, A_u_long time_scale) {
  return ReadColor16(context, index, what_time, time_step, time_scale);
}

template <>
PF_PixelFloat ReadColorAt<PF_PixelFloat>(CommandContext& context, PF_ParamIndex index,
                                         A_long what_time, A_long time_step, A_u_long time_scale) {
  return ReadColorFloat(context, index, what_time, time_step, time_scale);
}
