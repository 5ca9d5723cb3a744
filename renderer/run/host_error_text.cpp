/*
 * Turns a host error code into text by a switch over the codes that have a name here, putting the
 * number first and the name after it in brackets. A code without a case keeps a null name and
 * comes out as the bare number, so no value is refused.
 */
#include "renderer/run/host_error_text.h"

#include "hostapi/pf_suites.h"

namespace plinket {

std::string HostErrorText(PF_Err error) {
  const char* name = nullptr;
  switch (error) {
    case PF_Err_NONE:
      name = "PF_Err_NONE";
      break;
    case PF_Err_OUT_OF_MEMORY:
      name = "PF_Err_OUT_OF_MEMORY";
      break;
    case PF_Err_INTERNAL_STRUCT_DAMAGED:
      name = "PF_Err_INTERNAL_STRUCT_DAMAGED";
      break;
    case PF_Err_INVALID_INDEX:
      name = "PF_Err_INVALID_INDEX";
      break;
    case PF_Err_UNRECOGNIZED_PARAM_TYPE:
      name = "PF_Err_UNRECOGNIZED_PARAM_TYPE";
      break;
    case PF_Err_INVALID_CALLBACK:
      name = "PF_Err_INVALID_CALLBACK";
      break;
    case PF_Err_BAD_CALLBACK_PARAM:
      name = "PF_Err_BAD_CALLBACK_PARAM";
      break;
    case PF_Interrupt_CANCEL:
      name = "PF_Interrupt_CANCEL";
      break;
    case PF_Err_CANNOT_PARSE_KEYFRAME_TEXT:
      name = "PF_Err_CANNOT_PARSE_KEYFRAME_TEXT";
      break;
    case kSPSuiteNotFoundError:
      name = "kSPSuiteNotFoundError";
      break;
    default:
      break;
  }
  const std::string number = std::to_string(error);
  // The null test has to stay, since a std::string cannot be joined with a null pointer.
  return name == nullptr ? number : number + " (" + name + ")";
}

}  // namespace plinket
