/*
 * Matches the render driver's pixel type to the world's format: 128 bits per pixel means float
 * channels, 64 means 16-bit, 32 means 8-bit.
 */
#include "entry/render_dispatch.h"

#include "host_calls/command_context.h"
#include "render/render_driver.h"

PF_Err DispatchRender(CommandContext& context) {
  switch (context.QueryPixelFormat()) {
    case PF_PixelFormat_ARGB128:
      return RenderDriver<PF_PixelFloat>(context);
    case PF_PixelFormat_ARGB64:
      return RenderDriver<PF_Pixel16>(context);
    case PF_PixelFormat_ARGB32:
      return RenderDriver<PF_Pixel8>(context);
    default:
      return PF_Err_BAD_CALLBACK_PARAM;
  }
}
