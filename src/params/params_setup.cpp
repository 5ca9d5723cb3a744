#include "params/params_setup.h"

#include <cstring>

#include "params/param_table.h"

namespace {

// Every field the table does not give stays zero, so the host sees exactly the declared control.
void FillDefinition(PF_InData* in_data, const ParamSpec& spec, PF_ParamDef& def) {
  std::memset(&def, 0, sizeof def);
  def.param_type = spec.type;
  def.flags = spec.flags;
  def.ui_flags = spec.ui_flags;
  def.uu.id = spec.id;
  if (spec.type != PF_Param_GROUP_END) {
    in_data->utils->ansi.strcpy(def.name, spec.name);
  }
  switch (spec.type) {
    case PF_Param_FIX_SLIDER:
      def.u.fd.value = spec.dephault;
      def.u.fd.dephault = spec.dephault;
      def.u.fd.valid_min = spec.valid_min;
      def.u.fd.valid_max = spec.valid_max;
      def.u.fd.slider_min = spec.slider_min;
      def.u.fd.slider_max = spec.slider_max;
      def.u.fd.precision = spec.precision;
      break;
    case PF_Param_ANGLE:
      def.u.ad.value = spec.dephault;
      def.u.ad.dephault = spec.dephault;
      def.u.ad.valid_min = spec.valid_min;
      def.u.ad.valid_max = spec.valid_max;
      break;
    case PF_Param_POPUP:
      def.u.pd.value = spec.choice_dephault;
      def.u.pd.dephault = spec.choice_dephault;
      def.u.pd.num_choices = spec.num_choices;
      def.u.pd.names = spec.choices;
      break;
    case PF_Param_COLOR:
      def.u.cd.value = spec.color_dephault;
      def.u.cd.dephault = spec.color_dephault;
      break;
    case PF_Param_POINT:
      def.u.td.x_value = spec.x_dephault;
      def.u.td.y_value = spec.y_dephault;
      def.u.td.x_dephault = spec.x_dephault;
      def.u.td.y_dephault = spec.y_dephault;
      break;
    default:
      break;
  }
}

}  // namespace

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef** /*params*/) {
  for (PF_ParamIndex index = kParamInputLayer + 1; index < kParamCount; ++index) {
    PF_ParamDef def;
    FillDefinition(in_data, SpecOf(index), def);
    if (const PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def)) {
      return err;
    }
  }
  out_data->num_params = kParamCount;
  return PF_Err_NONE;
}
