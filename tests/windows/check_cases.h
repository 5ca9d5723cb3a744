// The fixed set of frames the check renders on both systems: every depth through the classic and
// the smart path, at draft and at high quality, lit by the effect's own light and by the
// composition's lights; then renders the host disturbs, one interrupted through progress and
// ones with a suite the host lacks, whose result codes must come out the same on both systems.
#pragma once

#include <string>
#include <vector>

#include "hostapi/pf_entry.h"
#include "simhost/run/render_call.h"

namespace wincheck {

enum class LightChoice { kEffectLight, kCompositionLights };

struct CheckCase {
  std::string name;
  PF_PixelFormat pixel_format = PF_PixelFormat_ARGB32;
  simhost::RenderPath path = simhost::RenderPath::kClassic;
  PF_Quality quality = PF_Quality_HI;
  LightChoice light = LightChoice::kEffectLight;
  // The k-th progress report of the render answers PF_Interrupt_CANCEL (0: none does).
  int interrupt_at_progress = 0;
  // A suite the host does not have during this render (empty name: none).
  std::string absent_suite;
  int32_t absent_suite_version = 0;
  // What the render must return; a disturbance that does not change the result would prove
  // nothing by agreeing across the two systems.
  PF_Err expected_result = PF_Err_NONE;
};

std::vector<CheckCase> CheckCases();

// 8, 16 or 32 for the three pixel formats of a render.
int BitsPerChannel(PF_PixelFormat pixel_format);

}  // namespace wincheck
