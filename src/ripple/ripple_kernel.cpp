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

void RippleKernel(const HostMaths& maths, const PixelScale& scale, LayerPoint centre,
                  double amplitude, double radius, double wave_factor,
                  const HeightFieldView& height_field) {
  if (!(radius > 0.0)) {
    return;
  }
  const double cx = centre.x * scale.scale_x;
  const double cy = centre.y * scale.scale_y;
  const double rx = radius * scale.scale_x;
  const double ry = radius * scale.scale_y;

  Span columns;
  Span rows;
  if (!ClipSpan(cx, rx, height_field.width(), columns) ||
      !ClipSpan(cy, ry, height_field.height(), rows)) {
    return;
  }

  const double inverse_radius = 1.0 / radius;
  const double radius_squared = radius * radius;

  for (A_long y = rows.first; y <= rows.last; ++y) {
    const double dy = (cy - static_cast<double>(y)) * scale.inverse_scale_y;
    const double dy_squared = dy * dy;
    const HeightRow row = height_field.Row(y);
    double dx = (cx - static_cast<double>(columns.first)) * scale.inverse_scale_x;
    for (A_long x = columns.first; x <= columns.last; ++x, dx -= scale.inverse_scale_x) {
      const double q = dx * dx + dy_squared;
      // The squared distance decides first, so roots and sines are paid only inside the front.
      if (q >= radius_squared) {
        continue;
      }
      const double d = maths.sqrt(q);
      const double fade = EdgeFade(d * inverse_radius);
      const double behind = radius - d;
      const double height = -(maths.sin(behind * wave_factor) * (fade * behind)) * amplitude;
      row.Add(x, static_cast<float>(height));
    }
  }
}
