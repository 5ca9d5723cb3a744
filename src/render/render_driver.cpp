// Seam: the depth drivers do nothing yet; the render driver replaces this unit.
#include "render/render_driver.h"

template <typename Pixel>
PF_Err RenderDriver(CommandContext&) {
  return PF_Err_NONE;
}

template PF_Err RenderDriver<PF_Pixel8>(CommandContext&);
template PF_Err RenderDriver<PF_Pixel16>(CommandContext&);
template PF_Err RenderDriver<PF_PixelFloat>(CommandContext&);
