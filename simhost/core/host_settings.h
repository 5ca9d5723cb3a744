// The values a new Call starts from: the time base, the effect API version, render quality,
// downsampling, pixel aspect ratio, the layer's full-resolution size and pixel format, the
// thread count of the host's pixel iterators, how strictly they check a world's depth and how the
// layer's pixels are handed out. Times are in units of 1/time_scale seconds.
#pragma once

#include "hostapi/pf_entry.h"
#include "simhost/pixels/world.h"

namespace simhost {

struct HostSettings {
  A_u_long time_scale = 30;
  A_long time_step = 1;
  A_long local_time_step = 1;
  A_long current_time = 0;
  A_long total_time = 300;
  PF_SpecVersion api_version{13, 0};
  PF_Quality quality = PF_Quality_HI;
  PF_RationalScale downsample_x{1, 1};
  PF_RationalScale downsample_y{1, 1};
  PF_RationalScale pixel_aspect_ratio{1, 1};
  A_long layer_width = 16;
  A_long layer_height = 12;
  PF_PixelFormat pixel_format = PF_PixelFormat_ARGB32;
  int iterator_threads = 4;
  // The host's samplers and iterators refuse a world of another depth than theirs. A host that
  // does not (false) reads and writes such a world as if it were of their depth, so an effect
  // that picks the wrong depth gets a garbled frame and no error.
  bool refuse_wrong_depth = true;
  // Every render gets a copy of the layer's pixels of its own, and a check-in poisons the copy
  // (simhost/pixels/world.h), so a use of the pixels after their check-in reads poison.
  // Otherwise every render of the same frame, depth, downsample and rectangle reads one shared
  // world, which cannot be poisoned while others read it: a check-in then empties the record the
  // effect was handed (its data null, its sizes zero), so a use through it faults at once.
  bool poison_checked_in_copies = false;
  // A world made uncleared (PF_NewWorld without clear_pix, an output the request leaves
  // uncleared) holds World::kUnclearedByte in every byte, so a pixel the effect reads before it
  // writes it shows. A host that does not mark them (false) hands out their buffers as it finds
  // them, as a real host does, and spares a pass over every such world.
  bool mark_uncleared_worlds = true;
  // After every render the layer's shared worlds are compared with a digest of their bytes, so
  // an effect that writes into its input is caught (a violation for the instruments). A host
  // that does not check (false) takes no digest either, and spares two passes over every input.
  bool check_input_writes = true;
};

// How a world asked for with or without clearing starts on a host of these settings.
inline World::Start UnclearedStart(const HostSettings& settings, bool clear) {
  if (clear) {
    return World::Start::kCleared;
  }
  return settings.mark_uncleared_worlds ? World::Start::kMarked : World::Start::kAsFound;
}

}  // namespace simhost
