/*
 * Builds the list of render checks: first each combination of three depths, two render paths, two
 * qualities and two light choices, 3 * 2 * 2 * 2 = 24 cases, then three that expect a result code
 * other than success. Each case carries its settings and a name that tells it apart.
 */
#include "windows/check_cases.h"

#include <stdexcept>

#include "hostapi/visit_pixel_format.h"

namespace wincheck {

// The fallback spells out its int return type because a body that only throws would deduce void,
// unlike the first visitor.
int BitsPerChannel(PF_PixelFormat pixel_format) {
  return VisitPixelFormat(
      pixel_format, [](auto depth) { return depth.kBitsPerChannel; },
      []() -> int { throw std::invalid_argument("not a render pixel format"); });
}

std::vector<CheckCase> CheckCases() {
  std::vector<CheckCase> cases;
  for (const PF_PixelFormat format :
       {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128}) {
    for (const simhost::RenderPath path :
         {simhost::RenderPath::kClassic, simhost::RenderPath::kSmart}) {
      for (const PF_Quality quality : {PF_Quality_LO, PF_Quality_HI}) {
        for (const LightChoice light :
             {LightChoice::kEffectLight, LightChoice::kCompositionLights}) {
          // Made afresh for each combination, so fields not set here keep their defaults.
          CheckCase c;
          // The first combination is named d8-classic-draft-effect-light.
          c.name = "d" + std::to_string(BitsPerChannel(format)) +
                   (path == simhost::RenderPath::kClassic ? "-classic" : "-smart") +
                   (quality == PF_Quality_HI ? "-high" : "-draft") +
                   (light == LightChoice::kEffectLight ? "-effect-light" : "-comp-lights");
          c.pixel_format = format;
          c.path = path;
          c.quality = quality;
          c.light = light;
          cases.push_back(c);
        }
      }
    }
  }

  CheckCase interrupted;
  interrupted.name = "interrupted-d8-classic";
  interrupted.interrupt_at_progress = 3;
  interrupted.expected_result = PF_Interrupt_CANCEL;
  cases.push_back(interrupted);

  // One missing suite is met while the composition is walked, one at the float pixel iteration
  // after the light rig is built: both leave the render by a thrown code.
  CheckCase no_lights_suite;
  no_lights_suite.name = "no-light-suite-d16-smart";
  no_lights_suite.pixel_format = PF_PixelFormat_ARGB64;
  no_lights_suite.path = simhost::RenderPath::kSmart;
  no_lights_suite.light = LightChoice::kCompositionLights;
  // A suite is requested by name and version together, so both are given to say which one is
  // absent.
  no_lights_suite.absent_suite = kAEGPLightSuite;
  no_lights_suite.absent_suite_version = kAEGPLightSuiteVersion1;
  no_lights_suite.expected_result = PF_Err_BAD_CALLBACK_PARAM;
  cases.push_back(no_lights_suite);

  CheckCase no_float_iterator;
  no_float_iterator.name = "no-float-iterator-d32-classic";
  // Float pixels are needed to reach the float iteration; the other depths would not ask for this
  // suite.
  no_float_iterator.pixel_format = PF_PixelFormat_ARGB128;
  no_float_iterator.absent_suite = kPFIterateFloatSuite;
  no_float_iterator.absent_suite_version = kPFIterateFloatSuiteVersion1;
  no_float_iterator.expected_result = PF_Err_BAD_CALLBACK_PARAM;
  cases.push_back(no_float_iterator);
  return cases;
}

}  // namespace wincheck
