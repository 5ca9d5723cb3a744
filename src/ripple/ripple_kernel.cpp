#include "ripple/ripple_kernel.h"

#include <cmath>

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

namespace {

// What one ring's rows have in common, read once so that the host's calls between pixels do not
// make the compiler read them again.
struct RingRows {
  RingRows(const HostMaths& maths, const PixelScale& scale, const Ring& ring, A_long first_row,
           A_long last_row)
      : root(maths.sqrt),
        sine(maths.sin),
        cx(ring.cx),
        cy(ring.cy),
        step_x(scale.inverse_scale_x),
        step_y(scale.inverse_scale_y),
        radius(ring.radius),
        inverse_radius(1.0 / ring.radius),
        radius_squared(ring.radius * ring.radius),
        wave_factor(ring.wave_factor),
        amplitude(ring.amplitude),
        first_column(ring.first_column),
        columns(ring.last_column - ring.first_column + 1),
        top(first_row > ring.first_row ? first_row : ring.first_row),
        bottom(last_row < ring.last_row ? last_row : ring.last_row) {}

  double Dy(A_long y) const { return (cy - static_cast<double>(y)) * step_y; }
  // The layer distance across from the ring's first column to its centre; each later column's is
  // the one before less step_x.
  double FirstDx() const { return (cx - static_cast<double>(first_column)) * step_x; }

  PF_FpLong (*root)(PF_FpLong);
  PF_FpLong (*sine)(PF_FpLong);
  double cx;
  double cy;
  double step_x;
  double step_y;
  double radius;
  double inverse_radius;
  double radius_squared;
  double wave_factor;
  double amplitude;
  A_long first_column;
  A_long columns;
  A_long top;
  A_long bottom;
};

// The height a pixel at distance d (< radius) from the centre gets, from the host's sine of its
// stage of the wave.
double HeightAt(const RingRows& ring, double d, double sine) {
  const double fade = EdgeFade(d * ring.inverse_radius);
  const double behind = ring.radius - d;
  return -(sine * (fade * behind)) * ring.amplitude;
}

// Every column of the ring's box, the squared distance deciding each.
void AddRowsColumnByColumn(const RingRows& ring, const HeightFieldView& height_field) {
  for (A_long y = ring.top; y <= ring.bottom; ++y) {
    const double dy = ring.Dy(y);
    const double dy_squared = dy * dy;
    const HeightRow row = height_field.Row(y);
    double dx = ring.FirstDx();
    for (A_long i = 0; i < ring.columns; ++i, dx -= ring.step_x) {
      const double q = dx * dx + dy_squared;
      // The squared distance decides first, so roots and sines are paid only inside the front.
      if (q >= ring.radius_squared) {
        continue;
      }
      const double d = ring.root(q);
      const double sine = ring.sine((ring.radius - d) * ring.wave_factor);
      row.Add(ring.first_column + i, static_cast<float>(HeightAt(ring, d, sine)));
    }
  }
}

// Rings up to this many columns wide keep their squared distances across in a table on the stack,
// which every row of the call shares.
constexpr A_long kTableColumns = 2048;
// Pixels whose roots and sines are taken before their heights are added, a piece of a row at a
// time.
constexpr A_long kPieceColumns = 256;

// The same decisions, roots, sines and additions as column by column, with the squared distances
// across worked out once per call and each row walked only over the columns inside the front.
// The squared distance across falls and then rises along a row (dx only ever steps down, and its
// square and the sum with dy squared round monotonically), so the columns inside the front are
// one run around the column nearest the centre, and its ends move little from row to row.
void AddRowsInsideTheFront(const RingRows& ring, const HeightFieldView& height_field) {
  double dx_squared[kTableColumns];
  A_long nearest = 0;
  double nearest_squared = 0.0;
  double dx = ring.FirstDx();
  for (A_long i = 0; i < ring.columns; ++i, dx -= ring.step_x) {
    dx_squared[i] = dx * dx;
    if (i == 0 || dx_squared[i] < nearest_squared) {
      nearest = i;
      nearest_squared = dx_squared[i];
    }
  }

  double roots[kPieceColumns];
  double sines[kPieceColumns];
  float heights[kPieceColumns];
  A_long first = nearest;
  A_long last = nearest;
  for (A_long y = ring.top; y <= ring.bottom; ++y) {
    const double dy = ring.Dy(y);
    const double dy_squared = dy * dy;
    // Decided as column by column decides, a NaN distance counting as inside.
    const auto inside = [&](A_long i) {
      return !(dx_squared[i] + dy_squared >= ring.radius_squared);
    };
    if (!inside(nearest)) {
      continue;
    }
    // Inside is false then true up to nearest, and true then false from it.
    if (inside(first)) {
      while (first > 0 && inside(first - 1)) {
        --first;
      }
    } else {
      while (!inside(first)) {
        ++first;
      }
    }
    if (inside(last)) {
      while (last < ring.columns - 1 && inside(last + 1)) {
        ++last;
      }
    } else {
      while (!inside(last)) {
        --last;
      }
    }

    const HeightRow row = height_field.Row(y);
    for (A_long start = first; start <= last; start += kPieceColumns) {
      const A_long count = last - start + 1 < kPieceColumns ? last - start + 1 : kPieceColumns;
      // Only the host's calls and what their arguments need here; the rest of each height after.
      for (A_long i = 0; i < count; ++i) {
        const double d = ring.root(dx_squared[start + i] + dy_squared);
        roots[i] = d;
        sines[i] = ring.sine((ring.radius - d) * ring.wave_factor);
      }
      for (A_long i = 0; i < count; ++i) {
        heights[i] = static_cast<float>(HeightAt(ring, roots[i], sines[i]));
      }
      row.AddRun(ring.first_column + start, count, heights);
    }
  }
}

}  // namespace

void AddRingRows(const HostMaths& maths, const PixelScale& scale, const Ring& ring,
                 A_long first_row, A_long last_row, const HeightFieldView& height_field) {
  const RingRows rows(maths, scale, ring, first_row, last_row);
  if (rows.top > rows.bottom || rows.columns <= 0) {
    return;
  }
  // A step that is not finite could make dx part infinite and part NaN, which the run does not
  // allow for.
  if (rows.columns <= kTableColumns && std::isfinite(rows.step_x)) {
    AddRowsInsideTheFront(rows, height_field);
  } else {
    AddRowsColumnByColumn(rows, height_field);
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
