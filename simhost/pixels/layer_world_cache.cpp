/*
 * Finds the converted world for a request or makes it, and drops it once its bytes have changed.
 * Get looks the request up in slots_ and returns the slot's living world, or converts the frame
 * with the mutex released. Slots refer to frame and world weakly, while kept_ owns the latest
 * worlds. Untouched, called after a render, makes the next Get convert afresh if the digest
 * differs.
 */
#include "simhost/pixels/layer_world_cache.h"

#include <algorithm>

#include "simhost/pixels/input_layer.h"

namespace simhost {
namespace {

// Compares the terms, not the ratios: 1/2 and 2/4 get separate slots, at the cost of a second
// conversion.
bool SameScale(PF_RationalScale a, PF_RationalScale b) {
  return a.num == b.num && a.den == b.den;
}

bool SameRect(const PF_LRect& a, const PF_LRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether the world asked for is the frame as it is: its depth, full resolution, the whole of it.
bool IsTheFrameItself(const World& full, PF_PixelFormat pixel_format, PF_RationalScale scale_x,
                      PF_RationalScale scale_y, const PF_LRect& rect) {
  // 2/2 is full resolution too. The sign is tested first because the cast would turn a negative
  // num into a large unsigned number.
  const auto whole = [](PF_RationalScale scale) {
    return scale.num > 0 && static_cast<A_u_long>(scale.num) == scale.den;
  };
  return full.pixel_format() == pixel_format && whole(scale_x) && whole(scale_y) &&
         full.def()->origin_x == 0 && full.def()->origin_y == 0 &&
         SameRect(rect, PF_LRect{0, 0, full.width(), full.height()});
}

}  // namespace

PF_EffectWorld SharedWorld::Record(PF_RationalScale pixel_aspect_ratio) const {
  PF_EffectWorld record = *pixels->def();
  record.pix_aspect_ratio = pixel_aspect_ratio;
  record.world_flags &= ~PF_WorldFlag_WRITEABLE;
  return record;
}

std::shared_ptr<const SharedWorld> LayerWorldCache::Get(const std::shared_ptr<const World>& full,
                                                        PF_PixelFormat pixel_format,
                                                        PF_RationalScale scale_x,
                                                        PF_RationalScale scale_y,
                                                        const PF_LRect& rect, bool check_writes) {
  std::unique_lock lock(mutex_);
  // A slot whose frame is gone can never be asked for again.
  const auto gone = [](const std::shared_ptr<Slot>& slot) {
    return !slot->making && slot->full.expired();
  };
  std::erase_if(slots_, gone);
  std::erase_if(kept_, [&](const auto& kept) { return gone(kept.first); });
  std::shared_ptr<Slot> slot;
  for (const std::shared_ptr<Slot>& candidate : slots_) {
    if (candidate->full.lock() == full && candidate->pixel_format == pixel_format &&
        SameScale(candidate->scale_x, scale_x) && SameScale(candidate->scale_y, scale_y) &&
        SameRect(candidate->rect, rect)) {
      slot = candidate;
      break;
    }
  }
  if (slot == nullptr) {
    slot = std::make_shared<Slot>();
    slot->full = full;
    slot->pixel_format = pixel_format;
    slot->scale_x = scale_x;
    slot->scale_y = scale_y;
    slot->rect = rect;
    slots_.push_back(slot);
  }
  // Waiting gives up the mutex. A waiter wakes to a finished world or, if the maker failed, to
  // none, and then makes it itself.
  made_.wait(lock, [&] { return !slot->making; });
  if (std::shared_ptr<const SharedWorld> world = slot->world.lock()) {
    Keep(slot, world);
    return world;
  }

  // Set before the mutex is released, so a second request for this slot waits instead of
  // converting too.
  slot->making = true;
  lock.unlock();
  std::shared_ptr<const SharedWorld> world;
  try {
    if (!check_writes && IsTheFrameItself(*full, pixel_format, scale_x, scale_y, rect)) {
      world = std::make_shared<const SharedWorld>(SharedWorld{full, std::nullopt});
    } else {
      auto made = std::make_shared<const World>(
          MakeGrownLayerWorld(*full, pixel_format, scale_x, scale_y, rect));
      std::optional<std::uint64_t> digest;
      if (check_writes) {
        digest = made->Digest();
      }
      world = std::make_shared<const SharedWorld>(SharedWorld{std::move(made), digest});
    }
  } catch (...) {
    lock.lock();
    // Without this a failed conversion would leave the waiters asleep for good.
    slot->making = false;
    made_.notify_all();
    throw;
  }
  lock.lock();
  slot->making = false;
  slot->world = world;
  Keep(slot, world);
  // Waiters for different slots share made_, so waking just one could miss those this world is
  // for.
  made_.notify_all();
  return world;
}

void LayerWorldCache::Keep(const std::shared_ptr<Slot>& slot,
                           std::shared_ptr<const SharedWorld> world) {
  // A world asked for again moves to the end: with A, B, C, D kept, asking for B gives A, C, D, B,
  // and a new E then drops A.
  std::erase_if(kept_, [&](const auto& kept) { return kept.first == slot; });
  kept_.emplace_back(slot, std::move(world));
  while (kept_.size() > kKept) {
    kept_.pop_front();
  }
}

bool LayerWorldCache::Untouched(const std::shared_ptr<const SharedWorld>& shared) {
  // The digest is worked out before taking the mutex, so other requests are not held up.
  if (!shared->digest || shared->world().Digest() == *shared->digest) {
    return true;
  }
  std::lock_guard lock(mutex_);
  // Renders still holding the written world keep it; only the cache lets go.
  std::erase_if(slots_, [&](const std::shared_ptr<Slot>& slot) {
    return !slot->making && slot->world.lock() == shared;
  });
  std::erase_if(kept_, [&](const auto& kept) { return kept.second == shared; });
  return false;
}

}  // namespace simhost
