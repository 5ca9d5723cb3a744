/*
 * Keeps pixel worlds in a map keyed by the address of their pixel data, each entry owning its
 * world and noting the serial of the call that made it. Lookups use only the record's data
 * pointer, and one mutex guards the map in each method.
 */
#include "simhost/pixels/world_table.h"

namespace simhost {

PF_EffectWorld WorldTable::Make(uint64_t maker, A_long width, A_long height,
                                PF_PixelFormat pixel_format, World::Start start) {
  auto world = std::make_unique<World>(width, height, pixel_format, start);
  // Copied before the world moves into the map, since both the key and the returned record come
  // from it.
  const PF_EffectWorld def = *world->def();
  std::lock_guard lock(mutex_);
  worlds_.emplace(def.data, Entry{std::move(world), maker});
  return def;
}

bool WorldTable::Dispose(const PF_EffectWorld& world) {
  // Declared before the lock and so destroyed after it: the pixels are freed with the mutex
  // already released.
  std::unique_ptr<World> freed;
  std::lock_guard lock(mutex_);
  auto found = worlds_.find(world.data);
  if (found == worlds_.end()) {
    return false;
  }
  freed = std::move(found->second.world);
  worlds_.erase(found);
  return true;
}

World* WorldTable::Find(const PF_EffectWorld& world) {
  std::lock_guard lock(mutex_);
  auto found = worlds_.find(world.data);
  return found == worlds_.end() ? nullptr : found->second.world.get();
}

int WorldTable::Held() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(worlds_.size());
}

std::vector<std::string> WorldTable::HeldBy(uint64_t maker) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> held;
  for (const auto& [data, entry] : worlds_) {
    if (entry.maker == maker) {
      held.push_back("world " + std::to_string(entry.world->width()) + "x" +
                     std::to_string(entry.world->height()) + " made and never disposed");
    }
  }
  return held;
}

}  // namespace simhost
