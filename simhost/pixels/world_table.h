// The worlds the host made for the effect through PF_NewWorld, owned by the host until the
// effect disposes of them, found again by their data pointer. Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "simhost/pixels/world.h"

namespace simhost {

class WorldTable {
 public:
  // Makes a world on behalf of the call with serial maker and returns its record.
  PF_EffectWorld Make(uint64_t maker, A_long width, A_long height, PF_PixelFormat pixel_format,
                      World::Start start);
  // Frees the world whose record this is; false when the host holds no such world.
  bool Dispose(const PF_EffectWorld& world);
  // The held world a record describes, or null; valid until it is disposed.
  World* Find(const PF_EffectWorld& world);
  int Held() const;
  // Descriptions of the worlds the call with this serial made and still holds.
  std::vector<std::string> HeldBy(uint64_t maker) const;

 private:
  struct Entry {
    std::unique_ptr<World> world;
    uint64_t maker;
  };

  mutable std::mutex mutex_;
  std::map<const void*, Entry> worlds_;
};

}  // namespace simhost
