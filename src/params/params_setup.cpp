/*
 * Registers the controls with the host from the declaration table, building one definition at a
 * time on the stack and handing it over before the next. The readers later check parameters out by
 * ParamIndex, so the order of adding must match that enum.
 */
#include "params/params_setup.h"

#include <cstring>

#include "params/control_decls.h"

namespace {

// Every field the table does not give stays zero, so the host sees exactly the declared control.
void FillDefinition(PF_InData* in_data, const ControlDecl& control, PF_ParamDef& def) {
  std::memset(&def, 0, sizeof def);
  def.param_type = control.type;
  def.flags = control.flags;
  def.ui_flags = control.ui_flags;
  def.uu.id = control.id;
  // A group end keeps the empty name left by the memset.
  if (control.type != PF_Param_GROUP_END) {
    in_data->utils->ansi.strcpy(def.name, control.name);
  }
  // The type selects which member of the union is filled. Value and default are set alike, so a
  // new instance starts at its default.
  switch (control.type) {
    case PF_Param_FIX_SLIDER:
      // Already 16.16, the form ReadSlider divides by 65536: 32768 stands for 0.5.
      def.u.fd.value = control.dephault;
      def.u.fd.dephault = control.dephault;
      def.u.fd.valid_min = control.valid_min;
      def.u.fd.valid_max = control.valid_max;
      def.u.fd.slider_min = control.slider_min;
      def.u.fd.slider_max = control.slider_max;
      def.u.fd.precision = control.precision;
      break;
    case PF_Param_ANGLE:
      def.u.ad.value = control.dephault;
      def.u.ad.dephault = control.dephault;
      def.u.ad.valid_min = control.valid_min;
      def.u.ad.valid_max = control.valid_max;
      break;
    case PF_Param_POPUP:
      def.u.pd.value = control.choice_dephault;
      def.u.pd.dephault = control.choice_dephault;
      def.u.pd.num_choices = control.num_choices;
      // Only the pointer is stored, so the choice string must outlive this function.
      def.u.pd.names = control.choices;
      break;
    case PF_Param_COLOR:
      def.u.cd.value = control.color_dephault;
      def.u.cd.dephault = control.color_dephault;
      break;
    case PF_Param_POINT:
      // Percentages of the layer's size in 16.16, so 50 percent is 3276800.
      def.u.td.x_value = control.x_dephault;
      def.u.td.y_value = control.y_dephault;
      def.u.td.x_dephault = control.x_dephault;
      def.u.td.y_dephault = control.y_dephault;
      break;
    default:
      break;
  }
}

}  // namespace

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef** /*params*/) {
  for (PF_ParamIndex index = kParamInputLayer + 1; index < kParamCount; ++index) {
    PF_ParamDef def;
    FillDefinition(in_data, DeclOf(index), def);
    if (const PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def)) {
      return err;
    }
  }
  // Reached only once all 22 adds have succeeded; the input layer makes it 23.
  out_data->num_params = kParamCount;
  return PF_Err_NONE;
}
