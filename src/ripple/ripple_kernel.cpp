#include "ripple/ripple_kernel.h"

#include "core/truncation.h"

namespace {

struct Span {
  A_long first;
  A_long last;
};

// The host pixels from trunc(centre - reach) to trunc(centre + reach + 1), clipped to the field;
// false when they miss it entirely.
bool ClipSpan(double centre, double reach, A_long size, Span& span) {
  span.first = TruncateToLong(centre - reach);
  span.last = TruncateToLong(centre + reach + 1.0);
  if (span.first > size - 1 || span.last < 0) {
    return false;
  }
  if (span.first < 0) {
    span.first = 0;
  }
  if (span.last > size - 1) {
    span.last = size - 1;
  }
  return true;
}

double EdgeFade(double t) {
  if (t <= 0.0) {
    return 0.0;
  }
  if (t >= 1.0) {
    return 1.0;
  }
  return t * t * (3.0 - 2.0 * t);
}

}  // namespace

bool PlaceRing(const PixelScale& scale, LayerPoint centre, double amplitude, double radius,
               double wave_factor, A_long width, A_long height, Ring& ring) {
  if (!(radius > 0.0)) {
    return false;
  }
  ring.cx = centre.x * scale.scale_x;
  ring.cy = centre.y * scale.scale_y;
  ring.amplitude = amplitude;
  ring.radius = radius;
  ring.wave_factor = wave_factor;
  const double rx = radius * scale.scale_x;
  const double ry = radius * scale.scale_y;
  Span columns;
  Span rows;
  if (!ClipSpan(ring.cx, rx, width, columns) || !ClipSpan(ring.cy, ry, height, rows)) {
    return false;
  }
  ring.first_column = columns.first;
  ring.last_column = columns.last;
  ring.first_row = rows.first;
  ring.last_row = rows.last;
  return true;
}

void AddRingRows(const HostMaths& maths, const PixelScale& scale, const Ring& ring,
                 A_long first_row, A_long last_row, const HeightFieldView& height_field) {
  const double radius = ring.radius;
  const double inverse_radius = 1.0 / radius;
  const double radius_squared = radius * radius;
  const A_long top = first_row > ring.first_row ? first_row : ring.first_row;
  const A_long bottom = last_row < ring.last_row ? last_row : ring.last_row;

  for (A_long y = top; y <= bottom; ++y) {
    const double dy = (ring.cy - static_cast<double>(y)) * scale.inverse_scale_y;
    const double dy_squared = dy * dy;
    const HeightRow row = height_field.Row(y);
    double dx = (ring.cx - static_cast<double>(ring.first_column)) * scale.inverse_scale_x;
    for (A_long x = ring.first_column; x <= ring.last_column; ++x, dx -= scale.inverse_scale_x) {
      const double q = dx * dx + dy_squared;
      // The squared distance decides first, so roots and sines are paid only inside the front.
      if (q >= radius_squared) {
        continue;
      }
      const double d = maths.sqrt(q);
      const double fade = EdgeFade(d * inverse_radius);
      const double behind = radius - d;
      const double height =
          -(maths.sin(behind * ring.wave_factor) * (fade * behind)) * ring.amplitude;
      row.Add(x, static_cast<float>(height));
    }
  }
}

void RippleKernel(const HostMaths& maths, const PixelScale& scale, LayerPoint centre,
                  double amplitude, double radius, double wave_factor,
                  const HeightFieldView& height_field) {
  Ring ring;
  if (PlaceRing(scale, centre, amplitude, radius, wave_factor, height_field.width(),
                height_field.height(), ring)) {
    AddRingRows(maths, scale, ring, ring.first_row, ring.last_row, height_field);
  }
}
