// The scene-file reader on arbitrary text, and the composition it builds: a file is either read
// into lights the host can place at any time or refused with one SceneError.
#include <cstddef>
#include <cstdint>

#include "fuzz/input_text.h"
#include "scene/scene_file.h"
#include "simhost/composition/composition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const plinket::Scene scene = plinket::ParseScene(plinket_fuzz::AsText(data, size), "fuzz");
    simhost::Composition composition;
    plinket::AddSceneToComposition(scene, composition);
    for (int index = 0; index < composition.size(); ++index) {
      for (const double seconds : {-1.0, 0.0, 0.5, 1e9}) {
        (void)composition.IsVideoActive(index, seconds);
        (void)composition.LayerToWorld(index, seconds);
      }
    }
  } catch (const plinket::SceneError&) {
  }
  return 0;
}
