/*
 * Copies host record fields into the returned values by position, so each braced list must keep
 * the order its return type expects; swapping two fields of like type would still compile.
 */
#include "host_calls/call_records.h"

HostClock ClockOf(const PF_InData& in_data) {
  return {in_data.current_time, in_data.time_scale, in_data.time_step, in_data.local_time_step};
}

PixelGrid GridOf(const PF_InData& in_data) {
  return {in_data.downsample_x, in_data.downsample_y, in_data.pixel_aspect_ratio};
}

LayerSize LayerSizeOf(const PF_InData& in_data) {
  return {in_data.width, in_data.height};
}

WorldPlacement PlacementOf(const PF_EffectWorld& world) {
  return {world.width, world.height, world.origin_x, world.origin_y};
}

HostMaths MathsOf(const PF_ANSICallbacks& ansi) {
  return {ansi.sqrt, ansi.sin, ansi.cos, ansi.pow};
}
