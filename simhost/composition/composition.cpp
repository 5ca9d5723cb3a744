/*
 * Stores a composition's layers and works out what is asked about them: times, activity, matrices
 * and handles. LocalTransform samples a layer's streams at one time and builds its matrix, and
 * LayerToWorld multiplies that by the matrices of its parents. Layers live behind unique_ptr, so
 * growing the vector leaves their addresses, which serve as handles, unchanged.
 */
#include "simhost/composition/composition.h"

#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace simhost {

namespace {

using Row = std::array<double, 3>;

// A zero vector would divide by zero, so Aimed tests for one before both of its calls.
Row Normalized(const Row& v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / length, v[1] / length, v[2] / length};
}

Row Cross(const Row& a, const Row& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A 3 x 3 rotation in the row-vector convention (p' = p * R), right-hand rule about the axis.
using Rotation = std::array<Row, 3>;

// With row vectors the left factor acts first: p * (a * b) turns p by a, then by b.
Rotation Multiply(const Rotation& a, const Rotation& b) {
  Rotation m{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      m[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    }
  }
  return m;
}

// Degrees {0, 0, 90} give a first row of {0, 1, 0}: the layer's x axis then points along the
// composition's y, downward. Swapping the factors in the return would change the order of the
// turns.
Rotation FromOrientation(const Point3& degrees) {
  const double k = std::numbers::pi / 180.0;
  const double cx = std::cos(degrees.x * k), sx = std::sin(degrees.x * k);
  const double cy = std::cos(degrees.y * k), sy = std::sin(degrees.y * k);
  const double cz = std::cos(degrees.z * k), sz = std::sin(degrees.z * k);
  const Rotation rx{{{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}}};
  const Rotation ry{{{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}}};
  const Rotation rz{{{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}}};
  return Multiply(Multiply(rx, ry), rz);
}

double Length(const Row& v) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Axes of a layer at `from` whose z axis aims at `at`, with x kept level (no roll). Aimed
// straight along the y axis there is no level direction, so x is then the composition's x; a
// target on the layer itself leaves the layer unturned.
Rotation Aimed(const Point3& from, const Point3& at) {
  const Row d{at.x - from.x, at.y - from.y, at.z - from.z};
  if (d == Row{0, 0, 0}) {
    return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  }
  const Row z = Normalized(d);
  // The cross product is {z[2], 0, -z[0]}, whose zero y part is what keeps x level. Its length
  // shrinks to nothing as z nears the y axis, hence the threshold below. Aiming along {0, 0, 1}
  // gives x = {1, 0, 0} and y = {0, 1, 0}, an unturned layer.
  const Row level = Cross({0, 1, 0}, z);
  const Row x = Length(level) < 1e-12 ? Row{1, 0, 0} : Normalized(level);
  // z and x are perpendicular unit vectors, so their product needs no normalizing.
  return {x, Cross(z, x), z};
}

A_Matrix4 Product(const A_Matrix4& a, const A_Matrix4& b) {
  A_Matrix4 m{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      m.mat[i][j] = a.mat[i][0] * b.mat[0][j] + a.mat[i][1] * b.mat[1][j] +
                    a.mat[i][2] * b.mat[2][j] + a.mat[i][3] * b.mat[3][j];
    }
  }
  return m;
}

}  // namespace

Layer Layer::Light(AEGP_LightType type, std::string name) {
  Layer layer;
  layer.name = std::move(name);
  layer.object_type = AEGP_ObjectType_LIGHT;
  layer.light_type = type;
  return layer;
}

Layer Layer::Av(std::string name) {
  Layer layer;
  layer.name = std::move(name);
  return layer;
}

Composition::Composition() {
  // Matches the initial effect_layer_ of 0, so the effect's layer exists from construction on.
  layers_.push_back(std::make_unique<Layer>(Layer::Av("Effect Layer")));
}

int Composition::Add(Layer layer) {
  // size() is the index the new layer is about to get, so this also refuses a layer as its own
  // parent. With one layer present, just -1 and 0 pass.
  if (layer.transform.parent < -1 || layer.transform.parent >= size()) {
    throw std::invalid_argument("layer \"" + layer.name + "\": parent " +
                                std::to_string(layer.transform.parent) +
                                " is not an earlier layer of the composition");
  }
  layers_.push_back(std::make_unique<Layer>(std::move(layer)));
  return size() - 1;
}

void Composition::SetEffectLayer(int index) {
  // Called for its bounds check alone: at() throws before effect_layer_ changes, for a negative
  // index too, since the cast makes it huge.
  static_cast<void>(layer(index));
  effect_layer_ = index;
}

A_Time Composition::EffectToCompTime(A_long what_time, A_u_long time_scale) const {
  // Rounds the start to whole ticks, as a product such as 0.29 * 100 falls just below 29 and the
  // cast would cut it to 28. With a start of 1.5 s and a scale of 24, the offset is 36, so time 12
  // becomes 48.
  const double offset = std::round(layer(effect_layer_).start_time * time_scale);
  return {static_cast<A_long>(what_time + static_cast<A_long>(offset)), time_scale};
}

double Composition::CompSeconds(int index, AEGP_LTimeMode mode, const A_Time& time) const {
  const double seconds = static_cast<double>(time.value) / static_cast<double>(time.scale);
  return mode == AEGP_LTimeMode_LayerTime ? seconds + layer(index).start_time : seconds;
}

bool Composition::IsVideoActive(int index, double comp_seconds) const {
  const Layer& l = layer(index);
  // The half-open span lets one layer end at 3 s and the next begin there without both being
  // active. Parents are not consulted.
  return l.video_on && l.in_point <= comp_seconds && comp_seconds < l.out_point;
}

A_Matrix4 Composition::LocalTransform(const Layer& l, double comp_seconds) const {
  const Point3 position = l.transform.position.At(comp_seconds);
  const Rotation axes = l.transform.point_of_interest
                            ? Aimed(position, l.transform.point_of_interest->At(comp_seconds))
                            : FromOrientation(l.transform.orientation.At(comp_seconds));
  const Point3 percent = l.transform.scale.At(comp_seconds);
  const double scale[3] = {percent.x * 0.01, percent.y * 0.01, percent.z * 0.01};
  A_Matrix4 m{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Scales row i as a whole, so scaling acts along the layer's own axes, before the turn. At
      // 200 percent in x and unturned, row 0 is {2, 0, 0}, and a point at x = 10 lands 20 from the
      // origin.
      m.mat[i][j] = axes[i][j] * scale[i];
    }
  }
  m.mat[3][0] = position.x;
  m.mat[3][1] = position.y;
  m.mat[3][2] = position.z;
  m.mat[3][3] = 1.0;
  return m;
}

A_Matrix4 Composition::LayerToWorld(int index, double comp_seconds) const {
  A_Matrix4 m = LocalTransform(layer(index), comp_seconds);
  // Parents multiply on the right, nearest first, giving local * parent * grandparent. A chain
  // without a loop has fewer links than there are layers, so exceeding size() proves a loop; with
  // three layers the fourth link throws.
  int links = 0;
  for (int parent = layer(index).transform.parent; parent >= 0;
       parent = layer(parent).transform.parent) {
    // Add() keeps parents earlier, but a layer edited in place could close a loop.
    if (++links > size()) {
      throw std::logic_error("layer \"" + layer(index).name + "\" has a parent loop");
    }
    m = Product(m, LocalTransform(layer(parent), comp_seconds));
  }
  return m;
}

AEGP_LayerH Composition::LayerHandle(int index) const {
  return reinterpret_cast<AEGP_LayerH>(layers_.at(static_cast<std::size_t>(index)).get());
}

int Composition::IndexOf(AEGP_LayerH handle) const {
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    // Compares addresses without following the handle, so an unknown one just yields -1.
    if (reinterpret_cast<AEGP_LayerH>(layers_[i].get()) == handle) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

AEGP_CompH Composition::handle() const {
  // reinterpret_cast cannot drop const, hence the const_cast. This handle is the composition's own
  // address, so moving the composition changes it, while the layer handles stay the same.
  return reinterpret_cast<AEGP_CompH>(const_cast<Composition*>(this));
}

}  // namespace simhost
