/*
 * Fetches host suites by slot and keeps each pointer until the cache is destroyed, so repeated
 * getter calls share one acquire and one release. Most getters go through Acquire, which turns a
 * null from AcquireIfOffered into a HostError; RainPasses calls AcquireIfOffered itself and passes
 * the null on. The slot number ties together the name table, the stored pointers and the cast in
 * each getter, so a new suite needs all three to agree.
 */
#include "host_calls/suite_cache.h"
#include "host_calls/host_error.h"

#include <iterator>

namespace {

struct SuiteName {
  const char* name;
  int32_t version;
};

// One row per slot, in the slots' order.
constexpr SuiteName kSuiteNames[] = {
    {kPFWorldSuite, kPFWorldSuiteVersion2},
    {kPFParamUtilsSuite, kPFParamUtilsSuiteVersion2},
    {kPFColorParamSuite, kPFColorParamSuiteVersion1},
    {kPFSampling8Suite, kPFSamplingSuiteVersion1},
    {kPFSampling16Suite, kPFSamplingSuiteVersion1},
    {kPFSamplingFloatSuite, kPFSamplingSuiteVersion1},
    {kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1},
    {kAEGPLayerSuite, kAEGPLayerSuiteVersion5},
    {kAEGPLightSuite, kAEGPLightSuiteVersion1},
    {kAEGPStreamSuite, kAEGPStreamSuiteVersion4},
    {kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1},
    {kPlinketRainPassesSuite, kPlinketRainPassesSuiteVersion1},
};

}  // namespace

// A non-null slot stands for one acquire still owed a release, so suites never asked for or
// refused are skipped. basic_ must outlive the cache, and suite pointers taken from it must not be
// used afterwards.
SuiteCache::~SuiteCache() {
  // Release results are not examined: there is nothing left to do about a failed release.
  for (std::size_t slot = 0; slot < std::size(slots_); ++slot) {
    if (slots_[slot] != nullptr) {
      basic_->ReleaseSuite(kSuiteNames[slot].name, kSuiteNames[slot].version);
    }
  }
}

const void* SuiteCache::AcquireIfOffered(Slot slot) {
  // Compares only the number of rows: two swapped rows would still compile and give a getter a
  // pointer to the wrong suite.
  static_assert(std::size(kSuiteNames) == kSlotCount);
  if (slots_[slot] != nullptr) {
    return slots_[slot];
  }
  const void* suite = nullptr;
  const SPErr err = basic_->AcquireSuite(kSuiteNames[slot].name, kSuiteNames[slot].version, &suite);
  if (err != kSPNoError || suite == nullptr) {
    // A suite that came back together with an error is not used, but it was handed out and so
    // goes back, as the format query does with one.
    if (suite != nullptr) {
      basic_->ReleaseSuite(kSuiteNames[slot].name, kSuiteNames[slot].version);
    }
    return nullptr;
  }
  // Stored only on success. After a refusal the slot stays null, so a later Acquire asks the host
  // again and the destructor releases nothing for it.
  slots_[slot] = suite;
  return suite;
}

// Never returns null, so the getters built on it can be used unchecked. Suites acquired before a
// throw stay held until the destructor.
const void* SuiteCache::Acquire(Slot slot) {
  const void* suite = AcquireIfOffered(slot);
  if (suite == nullptr) {
    throw HostError{PF_Err_BAD_CALLBACK_PARAM};
  }
  return suite;
}

const PF_WorldSuite2* SuiteCache::World() {
  return static_cast<const PF_WorldSuite2*>(Acquire(kWorld));
}
const PF_ParamUtilsSuite2* SuiteCache::ParamUtils() {
  return static_cast<const PF_ParamUtilsSuite2*>(Acquire(kParamUtils));
}
const PF_ColorParamSuite1* SuiteCache::ColorParam() {
  return static_cast<const PF_ColorParamSuite1*>(Acquire(kColorParam));
}
const PF_Sampling8Suite1* SuiteCache::Sampling8() {
  return static_cast<const PF_Sampling8Suite1*>(Acquire(kSampling8));
}
const PF_Sampling16Suite1* SuiteCache::Sampling16() {
  return static_cast<const PF_Sampling16Suite1*>(Acquire(kSampling16));
}
const PF_SamplingFloatSuite1* SuiteCache::SamplingFloat() {
  return static_cast<const PF_SamplingFloatSuite1*>(Acquire(kSamplingFloat));
}
const AEGP_PFInterfaceSuite1* SuiteCache::PFInterface() {
  return static_cast<const AEGP_PFInterfaceSuite1*>(Acquire(kPFInterface));
}
const AEGP_LayerSuite5* SuiteCache::Layer() {
  return static_cast<const AEGP_LayerSuite5*>(Acquire(kLayer));
}
const AEGP_LightSuite1* SuiteCache::Light() {
  return static_cast<const AEGP_LightSuite1*>(Acquire(kLight));
}
const AEGP_StreamSuite4* SuiteCache::Stream() {
  return static_cast<const AEGP_StreamSuite4*>(Acquire(kStream));
}
const PF_iterateFloatSuite1* SuiteCache::IterateFloat() {
  return static_cast<const PF_iterateFloatSuite1*>(Acquire(kIterateFloat));
}
const PlinketRainPassesSuite1* SuiteCache::RainPasses() {
  // A host without the suite is asked once, not again for each use.
  if (!rain_passes_asked_) {
    rain_passes_asked_ = true;
    AcquireIfOffered(kRainPasses);
  }
  // Reads the slot, not the call's result, so first and later calls answer alike.
  return static_cast<const PlinketRainPassesSuite1*>(slots_[kRainPasses]);
}
