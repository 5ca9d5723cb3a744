// The input worlds the host has made from a layer's full-resolution frames, kept so that every
// render that checks out the same frame at the same depth, downsample and rectangle shares one
// world instead of converting a copy of its own, as a real host reads a layer from its cache. A
// world stays while any render holds it; besides, the few asked for last are kept while their
// frame lives (a still's worlds, or the frame just rendered), so the next render finds them.
//
// A shared world is only to be read, and nothing stops an effect writing into it; a real host
// would pass such a write on to every render after it. This one notices: after a render the
// host asks Untouched, which compares the world with a digest taken when it was made and forgets
// a world that was written, so the renders after it read one made afresh. Thread-safe; renders
// asking at once for a world not yet made wait for the one that makes it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "hostapi/pf_entry.h"
#include "simhost/pixels/world.h"

namespace simhost {

// A world shared between renders and the digest of its bytes as it was made.
struct SharedWorld {
  // The record a render is handed for it: with the render's pixel aspect ratio, and not
  // writeable.
  PF_EffectWorld Record(PF_RationalScale pixel_aspect_ratio) const;
  const World& world() const { return *pixels; }

  // A world made for the renders, or the layer's own frame where that is the world they ask for.
  std::shared_ptr<const World> pixels;
  // None when it was made for renders that do not check for writes into it.
  std::optional<std::uint64_t> digest;
};

class LayerWorldCache {
 public:
  // Worlds asked for last, kept with no render holding them: a render's few checkouts.
  static constexpr std::size_t kKept = 4;

  // MakeGrownLayerWorld of these arguments, made at most once while it is held or kept. For
  // renders that check for writes it is a world of its own with its digest; for those that do
  // not, the layer's own frame where that is the world asked for already (the frame's depth, full
  // resolution, the whole layer), which spares a copy of the frame and its memory.
  std::shared_ptr<const SharedWorld> Get(const std::shared_ptr<const World>& full,
                                         PF_PixelFormat pixel_format, PF_RationalScale scale_x,
                                         PF_RationalScale scale_y, const PF_LRect& rect,
                                         bool check_writes = true);
  // Whether the world's bytes are still those it was made with (true for one made without a
  // digest); false also forgets it.
  bool Untouched(const std::shared_ptr<const SharedWorld>& shared);

 private:
  struct Slot {
    std::weak_ptr<const World> full;
    PF_PixelFormat pixel_format;
    PF_RationalScale scale_x;
    PF_RationalScale scale_y;
    PF_LRect rect;
    // While a render makes the world, the others asking for it wait.
    bool making = false;
    std::weak_ptr<const SharedWorld> world;
  };

  // Puts the slot's world at the end of the kept ones, dropping the oldest beyond kKept.
  void Keep(const std::shared_ptr<Slot>& slot, std::shared_ptr<const SharedWorld> world);

  std::mutex mutex_;
  std::condition_variable made_;
  std::vector<std::shared_ptr<Slot>> slots_;
  // The kept worlds, the one asked for last at the end.
  std::deque<std::pair<std::shared_ptr<Slot>, std::shared_ptr<const SharedWorld>>> kept_;
};

}  // namespace simhost
