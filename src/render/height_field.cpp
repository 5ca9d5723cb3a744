#include "render/height_field.h"

#include "host_calls/command_context.h"

PF_Err CreateHeightField(CommandContext& context, ScratchWorld& height_field) {
  // The host's clear would be redundant: the fill below zeroes every byte, and an all-zero float
  // is 0.0.
  PF_Err err = height_field.Create(context.output->width, context.output->height,
                                   PF_PixelFormat_ARGB32, false);
  if (err != PF_Err_NONE) {
    return err;
  }
  const PF_Pixel zero{};
  err = context.in_data->utils->fill(context.in_data->effect_ref, &zero, nullptr,
                                     height_field.World());
  if (err != PF_Err_NONE) {
    height_field.Release();
  }
  return err;
}
