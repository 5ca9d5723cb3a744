// Host suites acquired on first use within one call and all released when the call ends. A
// suite the host cannot supply is thrown as a HostError of PF_Err_BAD_CALLBACK_PARAM, but for
// the rain passes', which a host offers only to the renders it wants them of.
#pragma once

#include "hostapi/pf_entry.h"
#include "hostapi/rain_passes_suite.h"

class SuiteCache {
 public:
  explicit SuiteCache(SPBasicSuite* basic) : basic_(basic) {}
  ~SuiteCache();
  SuiteCache(const SuiteCache&) = delete;
  SuiteCache& operator=(const SuiteCache&) = delete;

  const PF_WorldSuite2* World();
  const PF_ParamUtilsSuite2* ParamUtils();
  const PF_ColorParamSuite1* ColorParam();
  const PF_Sampling8Suite1* Sampling8();
  const PF_Sampling16Suite1* Sampling16();
  const PF_SamplingFloatSuite1* SamplingFloat();
  const AEGP_PFInterfaceSuite1* PFInterface();
  const AEGP_LayerSuite5* Layer();
  const AEGP_LightSuite1* Light();
  const AEGP_StreamSuite4* Stream();
  const PF_iterateFloatSuite1* IterateFloat();
  // Null when the host offers none: it wants no passes of this render. Asked once a call.
  const PlinketRainPassesSuite1* RainPasses();

  // The same suites by type, for code written once over the pixel depths: the three sampling
  // suites and the float iterator's.
  template <typename Suite>
  const Suite* Get();

  SPBasicSuite* basic() const { return basic_; }

 private:
  enum Slot {
    kWorld,
    kParamUtils,
    kColorParam,
    kSampling8,
    kSampling16,
    kSamplingFloat,
    kPFInterface,
    kLayer,
    kLight,
    kStream,
    kIterateFloat,
    kRainPasses,
    kSlotCount
  };
  const void* Acquire(Slot slot);
  // The suite, or null when the host cannot supply it.
  const void* AcquireIfOffered(Slot slot);

  SPBasicSuite* basic_;
  const void* slots_[kSlotCount] = {};
  bool rain_passes_asked_ = false;
};

template <>
inline const PF_Sampling8Suite1* SuiteCache::Get() {
  return Sampling8();
}
template <>
inline const PF_Sampling16Suite1* SuiteCache::Get() {
  return Sampling16();
}
template <>
inline const PF_SamplingFloatSuite1* SuiteCache::Get() {
  return SamplingFloat();
}
template <>
inline const PF_iterateFloatSuite1* SuiteCache::Get() {
  return IterateFloat();
}
