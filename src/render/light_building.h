// The render's light-building step: reads the "Shading" controls into a new LightRig and lights
// it either with the composition's lights or with the one light the "Light" controls describe
// (plus a white ambient light). Everything is read at the render's current time and placed in
// shading space (full-resolution layer pixels, x right, y down, z toward the viewer).
#pragma once

#include <memory>

#include "core/host_maths.h"
#include "hostapi/pf_entry.h"
#include "light/light_rig.h"
#include "params/scene_walk.h"

struct CommandContext;

// Each light of the composition goes into the rig as soon as the walk has read it.
class RigSink final : public SceneLightSink {
 public:
  RigSink(LightRig& rig, const HostMaths& maths) : rig_(rig), maths_(maths) {}
  void Offer(const SceneLight& light) override;

 private:
  LightRig& rig_;
  HostMaths maths_;
};

// Pixel is the render's depth (PF_Pixel8, PF_Pixel16 or PF_PixelFloat); it picks the reader of
// "Light Color". inverse_scale_x/y turn a host pixel distance into full-resolution pixels,
// extent_width/height are the layer's extent in shading space (they set the lamp's height), and
// the origin offset moves layer positions into the frame the pixels are shaded in.
// The rig is the caller's. Falls back to the effect light when "Using" asks for the
// composition's lights and it offers none. Throws what the readers and the suites throw (host
// errors) and std::bad_alloc; nothing is leaked then.
template <typename Pixel>
std::unique_ptr<LightRig> BuildLightRig(CommandContext& context, double inverse_scale_x,
                                        double inverse_scale_y, double extent_width,
                                        double extent_height, double origin_offset_x,
                                        double origin_offset_y);

extern template std::unique_ptr<LightRig> BuildLightRig<PF_Pixel8>(CommandContext&, double, double,
                                                                   double, double, double, double);
extern template std::unique_ptr<LightRig> BuildLightRig<PF_Pixel16>(CommandContext&, double, double,
                                                                    double, double, double, double);
extern template std::unique_ptr<LightRig> BuildLightRig<PF_PixelFloat>(CommandContext&, double,
                                                                       double, double, double,
                                                                       double, double);
