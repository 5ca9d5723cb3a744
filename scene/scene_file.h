// Scene files: the composition's lights for "Using" = "AE Lights", in JSON. The top level holds
// "lights" (and optionally "nulls", invisible layers that lights can be parented to); every
// field is checked and an unknown one is an error that names it. Composition space is the
// layer's full-resolution pixels: x to the right, y downward, z away from the viewer (so a
// lamp in front of the layer has a negative z). Times are seconds.
//
//   {
//     "nulls":  [ { "name": "Rig", "position": [640, 360, 0], "orientation": [0, 0, 0],
//                   "scale": [100, 100, 100], "parent": "...",
//                   "keyframes": { "position": [[0, [640, 360, 0]], [3, [700, 360, 0]]] } } ],
//     "lights": [ { "name": "Key", "type": "spot",          // parallel, spot, point, ambient
//                   "position": [320, 180, -400],           // needed by point and spot lights
//                   "point_of_interest": [640, 360, 0],     // or "orientation": [x, y, z] deg
//                   "intensity": 120,                       // percent, default 100
//                   "color": [1, 0.9, 0.7],                 // 0..1 each, or "#ffe6b3"
//                   "cone_angle": 60, "cone_feather": 50,   // degrees, percent (spot lights)
//                   "enabled": true,                        // the layer's switch
//                   "in": 0, "out": 3,                      // seconds; default: always on
//                   "parent": "Rig",                        // a null or an earlier light
//                   "keyframes": { "intensity": [[0, 0], [1, 120]] } } ]
//   }
//
// Keyframes ([time, value] pairs, linear between them) can animate a light's position,
// orientation, point_of_interest, intensity, color, cone_angle and cone_feather, and a null's
// position, orientation and scale. The switch ("enabled") and "in"/"out" are constant: the host
// does not keep them as animated streams.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "simhost/composition/composition.h"

namespace plinket {

// A scene file that cannot be read or is not a valid scene; the message names the file and the
// fault, on one line.
class SceneError : public std::runtime_error {
 public:
  explicit SceneError(const std::string& message) : std::runtime_error(message) {}
};

struct SceneLayer {
  simhost::Layer layer;
  // Name of the parent layer in the file, or empty.
  std::string parent;
};

struct Scene {
  // In the order they join the composition: nulls, then lights, each after its parent.
  std::vector<SceneLayer> layers;
  int light_count = 0;
};

// A scene file holds a few lights; one of more than this is refused before it is read.
inline constexpr std::uint64_t kMaxSceneFileBytes = std::uint64_t{64} << 20;

// Throws SceneError naming the file and the fault: unreadable file, not a regular file, one of
// more than kMaxSceneFileBytes, invalid JSON (with line and column), an unknown field (with the
// nearest known one), a value of the wrong kind, an unknown light type, or a parent that does
// not come earlier.
Scene ReadSceneFile(const std::string& path);
Scene ParseScene(const std::string& text, const std::string& name);

// Adds the scene's layers after the composition's existing ones, parents resolved by name.
void AddSceneToComposition(const Scene& scene, simhost::Composition& composition);

}  // namespace plinket
