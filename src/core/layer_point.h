// A position in full-resolution layer space (x right, y down, one unit per full-resolution square
// pixel), with the render's origin offset already applied.
#pragma once

struct LayerPoint {
  double x;
  double y;
};
