// The composition that holds the effect's layer, as the host's AEGP suites show it to the
// effect: layers in index order (the effect's own among them), each with an object type, a light
// type for light layers, a video switch, an in/out span, a start time, a transform (position,
// orientation, point of interest, scale) and the light streams (intensity, colour, cone angle,
// cone feather). Transform and light streams may be keyframed; the switch and the span are
// constant, as the host keeps them outside its animated streams.
//
// Composition space: x to the right, y downward, z away from the viewer, one unit per
// composition pixel. Times are composition seconds unless named otherwise; a layer's own time
// runs from its start time (layer time 0 lies at composition time start_time).
//
// Building a scene (what tests and the command-line renderer do):
//
//   simhost::Composition& comp = host.composition();   // holds the effect's layer, index 0
//   simhost::Layer spot = simhost::Layer::Light(AEGP_LightType_SPOT, "Key");
//   spot.transform.position = simhost::Point3{320, 240, -400};
//   spot.transform.point_of_interest = simhost::Point3{320, 240, 0};
//   spot.transform.point_of_interest->SetKeyframes({{0.0, {320, 240, 0}}, {2.0, {400, 240, 0}}});
//   spot.streams.intensity.SetKeyframes({{0.0, 0.0}, {2.0, 150.0}});
//   spot.streams.color = simhost::LightColor{1.0, 0.9, 0.7};
//   spot.streams.cone_angle = 60.0;
//   int index = comp.Add(spot);
//
// A layer whose parent is set moves, turns and scales with it; the parent must be added first.
// Orientation turns the layer about its x, then y, then z axis (degrees, right-hand rule in
// composition space); a point of interest, when set, replaces it and aims the layer's z axis
// (the way a light shines) at that point, which is given in the same space as the position.
//
// The composition is set up before the calls that read it and not changed while one runs.
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostapi/aegp_suites.h"
#include "simhost/composition/animated.h"

namespace simhost {

struct Point3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

inline Point3 Lerp(const Point3& a, const Point3& b, double t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

// A light's colour, channels 0..1; the colour stream answers it with alpha 1.
struct LightColor {
  double red = 1.0;
  double green = 1.0;
  double blue = 1.0;
};

inline LightColor Lerp(const LightColor& a, const LightColor& b, double t) {
  return {Lerp(a.red, b.red, t), Lerp(a.green, b.green, t), Lerp(a.blue, b.blue, t)};
}

struct LayerTransform {
  Animated<Point3> position;
  // Degrees about x, then y, then z.
  Animated<Point3> orientation;
  std::optional<Animated<Point3>> point_of_interest;
  // Percent per axis; passes down to children.
  Animated<Point3> scale = Point3{100.0, 100.0, 100.0};
  // Index of the parent layer, or -1.
  int parent = -1;
};

struct LightStreams {
  // Percent.
  Animated<double> intensity = 100.0;
  Animated<LightColor> color = LightColor{};
  // Degrees, the whole cone.
  Animated<double> cone_angle = 90.0;
  // Percent.
  Animated<double> cone_feather = 50.0;
};

struct Layer {
  std::string name;
  AEGP_ObjectType object_type = AEGP_ObjectType_AV;
  // Any value, so a test can offer a type the effect does not know.
  AEGP_LightType light_type = AEGP_LightType_NONE;
  // The video switch.
  bool video_on = true;
  // Video is active from in_point up to, not including, out_point.
  double in_point = -std::numeric_limits<double>::infinity();
  double out_point = std::numeric_limits<double>::infinity();
  double start_time = 0.0;
  LayerTransform transform;
  // Answered for light layers only.
  LightStreams streams;
  // Test hook: the host hands out a null handle, without error, for this index.
  bool answers_null = false;

  static Layer Light(AEGP_LightType type, std::string name = {});
  static Layer Av(std::string name = {});
};

class Composition {
 public:
  // Holds one layer, the effect's own (an AV layer named "Effect Layer"), at index 0.
  Composition();
  Composition(Composition&&) = default;
  Composition& operator=(Composition&&) = default;

  // Appends a layer and returns its index. Throws std::invalid_argument for a parent that is
  // not an earlier layer.
  int Add(Layer layer);
  int size() const { return static_cast<int>(layers_.size()); }
  Layer& layer(int index) { return *layers_.at(static_cast<std::size_t>(index)); }
  const Layer& layer(int index) const { return *layers_.at(static_cast<std::size_t>(index)); }

  int effect_layer() const { return effect_layer_; }
  // Makes another layer the effect's own; throws std::out_of_range for an unknown index.
  void SetEffectLayer(int index);

  // Test hooks: the host answers a null effect layer or a null composition, without error.
  bool effect_layer_answers_null = false;
  bool parent_comp_answers_null = false;

  // What the host's services answer.
  // Effect (layer) time to composition time, in the same time scale.
  A_Time EffectToCompTime(A_long what_time, A_u_long time_scale) const;
  // Seconds of composition time of a time given in a layer's or the composition's time.
  double CompSeconds(int index, AEGP_LTimeMode mode, const A_Time& time) const;
  bool IsVideoActive(int index, double comp_seconds) const;
  // Row-vector convention: rows 0..2 the layer's x, y, z axes in composition space (scaled),
  // row 3 its origin; a point p of the layer lies at p * M.
  A_Matrix4 LayerToWorld(int index, double comp_seconds) const;

  // Handles: stable for a layer's life. IndexOf answers -1 for a handle of no layer here.
  AEGP_LayerH LayerHandle(int index) const;
  int IndexOf(AEGP_LayerH handle) const;
  AEGP_CompH handle() const;

 private:
  A_Matrix4 LocalTransform(const Layer& layer, double comp_seconds) const;

  std::vector<std::unique_ptr<Layer>> layers_;
  int effect_layer_ = 0;
};

}  // namespace simhost
