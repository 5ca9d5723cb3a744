// The drops that fell on one past frame, regenerated from the frame's seed. Centres are in
// full-resolution layer space with the render's origin offset applied, spread uniformly over a
// square of half-width `diagonal` around the drop area's centre; radii are in layer units.
#pragma once

#include "core/render_geometry.h"
#include "ripple/drop_random.h"

struct Drop {
  A_long candidate;
  LayerPoint centre;
  double amplitude;
  double radius;
};

struct FrameDrops {
  A_u_long seed;
  // Local frame steps since the drops fell.
  double age;
  // K: a frame has ceil(K) candidate drops, about half of which fall.
  double candidates;
  // M: the full amplitude of the frame's drops, before the random factor.
  double amplitude;
  double spread;
  double inverse_longevity;
  // One local frame step in thirtieths of a second.
  double step30;

  // Candidates are staggered by their index so that one frame's rings do not all share a radius.
  double Radius(A_long candidate) const {
    return (static_cast<double>(candidate) / candidates + age * step30) * spread *
           inverse_longevity;
  }

  // Calls on_drop(const Drop&) for every drop of the frame, in candidate order.
  template <typename OnDrop>
  void ForEach(const RenderGeometry& geometry, OnDrop&& on_drop) const {
    constexpr double kCentreUnit = 1.0 / 16384.0;
    constexpr double kAmplitudeUnit = 1.0 / 65536.0;
    DropRandom random(seed);
    for (A_long i = 0; static_cast<double>(i) < candidates; ++i) {
      // An even first draw is a candidate that did not fall; it uses no further draws.
      if ((random.Draw() & 1u) == 0) {
        continue;
      }
      const double ux = static_cast<double>(random.Draw());
      const double uy = static_cast<double>(random.Draw());
      const double us = static_cast<double>(random.Draw());
      Drop drop;
      drop.candidate = i;
      drop.centre.x = (ux * kCentreUnit - 1.0) * geometry.diagonal + geometry.centre_x;
      drop.centre.y = (uy * kCentreUnit - 1.0) * geometry.diagonal + geometry.centre_y;
      drop.amplitude = (us * kAmplitudeUnit + 0.5) * amplitude;
      drop.radius = Radius(i);
      on_drop(static_cast<const Drop&>(drop));
    }
  }
};
