#include "simhost/suites/sampling.h"

#include "hostapi/pf_entry.h"
#include "hostapi/visit_pixel_format.h"
#include "simhost/core/call.h"
#include "simhost/core/call_host.h"
#include "simhost/core/service_guard.h"
#include "simhost/pixels/sample_kernels.h"
#include "simhost/pixels/world.h"

namespace simhost {
namespace {

enum class Kind { kNearest, kSubpixel, kArea };

template <typename Pixel, Kind kind>
Pixel Kernel(const PF_SampPB& params, PF_Fixed x, PF_Fixed y) {
  if constexpr (kind == Kind::kNearest) {
    return SampleNearest<Pixel>(*params.src, x, y);
  } else if constexpr (kind == Kind::kSubpixel) {
    return SampleSubpixel<Pixel>(*params.src, x, y);
  } else {
    return SampleArea<Pixel>(*params.src, x, y, params.x_radius, params.y_radius);
  }
}

// The samples the kernels' header leaves to their out-of-line forms, with the pixel written, so
// that the entry and SampleOffCentre end in a jump here and keep nothing across a call.
template <typename Pixel, Kind kind>
[[gnu::noinline]] PF_Err SampleOutOfLine(const PF_SampPB* params, PF_Fixed x, PF_Fixed y,
                                         Pixel* dst) noexcept {
  const PF_EffectWorld& src = *params->src;
  if constexpr (kind == Kind::kNearest) {
    *dst = SampleNearest<Pixel>(src, x, y);
  } else if constexpr (kind == Kind::kSubpixel) {
    *dst = SampleSubpixelOutOfLine<Pixel>(src, x, y);
  } else {
    *dst = SampleAreaOutOfLine<Pixel>(src, x, y, params->x_radius, params->y_radius);
  }
  return PF_Err_NONE;
}

// A subpixel sample off a pixel centre: the blend of taps inside the world here, out of the
// entry, since it needs registers that a centre's one load does not; anything else goes on.
template <typename Pixel>
[[gnu::noinline]] PF_Err SampleOffCentre(const PF_SampPB* params, PF_Fixed x, PF_Fixed y,
                                         Pixel* dst) noexcept {
  if (BlendInline(*params->src, x, y, dst)) {
    return PF_Err_NONE;
  }
  return SampleOutOfLine<Pixel, Kind::kSubpixel>(params, x, y, dst);
}

// The service name of each entry, as the suite's own field is called.
template <typename Pixel>
constexpr const char* kServiceNames[3] = {"nn_sample", "subpixel_sample", "area_sample"};
template <>
constexpr const char* kServiceNames<PF_Pixel16>[3] = {"nn_sample16", "subpixel_sample16",
                                                      "area_sample16"};
template <>
constexpr const char* kServiceNames<PF_PixelFloat>[3] = {"nn_sample_float", "subpixel_sample_float",
                                                         "area_sample_float"};

// The sample once its call is known: the block and the source's depth checked, the pixel
// written. It allocates nothing and throws nothing.
template <typename Pixel, Kind kind>
[[gnu::always_inline]] inline PF_Err SampleInto(const HostSettings& settings,
                                                const PF_SampPB* params, PF_Fixed x, PF_Fixed y,
                                                Pixel* dst) noexcept {
  if (params == nullptr || params->src == nullptr || dst == nullptr) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  // A world of another depth would be read as garbage; one this host did not make is taken to be
  // of the suite's depth. A world this host made at the suite's depth, the usual case, is
  // recognised first from its record alone.
  const PF_EffectWorld& src = *params->src;
  if (src.reserved_long3 != World::kWorldTag || src.reserved_long1 != PixelFormatOf<Pixel>::value) {
    const PF_PixelFormat format = World::FormatOf(src);
    if (format != PF_PixelFormat_INVALID && format != PixelFormatOf<Pixel>::value &&
        settings.refuse_wrong_depth) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
  }
  *dst = Kernel<Pixel, kind>(*params, x, y);
  return PF_Err_NONE;
}

// The sample as a service the log records and a fault can fail: out of line, so that the
// unobserved path below keeps no frame for it.
template <typename Pixel, Kind kind>
[[gnu::noinline]] PF_Err SampleObserved(Call* call, PF_Fixed x, PF_Fixed y, const PF_SampPB* params,
                                        Pixel* dst) noexcept {
  CallHost& host = call->host();
  return Guarded([&]() -> PF_Err {
    const auto position = [&] {
      ServiceArgs args{"", {x, y}};
      if (kind == Kind::kArea && params != nullptr) {
        args.ints.push_back(params->x_radius);
        args.ints.push_back(params->y_radius);
      }
      return args;
    };
    return Serve(*call, kServiceNames<Pixel>[static_cast<int>(kind)], position,
                 [&] { return SampleInto<Pixel, kind>(host.settings(), params, x, y, dst); });
  });
}

// The sample with every check in its order: the call looked up, the observed service when an
// instrument watches calls, the block and the world. Out of line, for the entry's rare cases.
template <typename Pixel, Kind kind>
[[gnu::noinline]] PF_Err SampleChecked(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y,
                                       const PF_SampPB* params, Pixel* dst) noexcept {
  Call* call = Call::FromEffectRef(effect_ref);
  if (call == nullptr) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  CallHost& host = call->host();
  if (host.observers().watching_calls()) {
    return SampleObserved<Pixel, kind>(call, x, y, params, dst);
  }
  return SampleInto<Pixel, kind>(host.settings(), params, x, y, dst);
}

// Called once per output pixel. The usual case (the call this thread found last, no instrument
// watching, a world this host made at the suite's depth) is told by a few loads; anything else
// goes to SampleChecked, which decides it from the start. Every way out of the usual case is a
// jump, so the common path saves no registers for a call it would come back from.
template <typename Pixel, Kind kind>
PF_Err Sample(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params,
              Pixel* dst) noexcept {
  const CallLookup* found = Call::Remembered(effect_ref);
  if (found == nullptr || params == nullptr || params->src == nullptr || dst == nullptr)
      [[unlikely]] {
    return SampleChecked<Pixel, kind>(effect_ref, x, y, params, dst);
  }
  const PF_EffectWorld& src = *params->src;
  if (found->host->observers().watching_calls() || src.reserved_long3 != World::kWorldTag ||
      src.reserved_long1 != PixelFormatOf<Pixel>::value) [[unlikely]] {
    return SampleChecked<Pixel, kind>(effect_ref, x, y, params, dst);
  }
  if constexpr (kind == Kind::kSubpixel) {
    if (CentreInline(src, x, y, dst)) {
      return PF_Err_NONE;
    }
    return SampleOffCentre<Pixel>(params, x, y, dst);
  } else if constexpr (kind == Kind::kArea) {
    if (AreaInline(src, x, y, params->x_radius, params->y_radius, dst)) {
      return PF_Err_NONE;
    }
  }
  return SampleOutOfLine<Pixel, kind>(params, x, y, dst);
}

template <typename Pixel>
constexpr typename DepthFacts<Pixel>::SamplingSuite kSuite{
    &Sample<Pixel, Kind::kNearest>, &Sample<Pixel, Kind::kSubpixel>, &Sample<Pixel, Kind::kArea>};

template <typename Pixel>
void Register(SuiteRegistry& registry) {
  registry.Register(DepthFacts<Pixel>::kSamplingSuiteName, kPFSamplingSuiteVersion1,
                    &kSuite<Pixel>);
}

}  // namespace

void RegisterSamplingSuites(SuiteRegistry& registry) {
  Register<PF_Pixel8>(registry);
  Register<PF_Pixel16>(registry);
  Register<PF_PixelFloat>(registry);
}

}  // namespace simhost
