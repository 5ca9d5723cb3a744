/*
 * Turns a JSON scene of nulls and lights into a list of layers and adds those layers to a
 * composition. ReadSceneFile loads the text under a size limit and hands it to ParseScene, which
 * parses the JSON and lets a SceneReader check and convert it; AddSceneToComposition is a separate
 * step on the finished Scene. Layer order matters throughout: a parent is always read, stored and
 * added before its children, so a name can be resolved to an index in one pass. Bad input ends in
 * a SceneError naming the scene, and no partial Scene is returned.
 */
#include "scene/scene_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "suggestions/nearest_name.h"

namespace plinket {

namespace {

using Json = nlohmann::json;

// Gives 0 to 15, or -1 for a character that is not a hex digit, so a caller must test the sign
// before using the result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// "#rrggbb" as channels 0..1; empty for any other text.
std::optional<simhost::LightColor> HexColor(const std::string& text) {
  if (text.size() != 7 || text.front() != '#') {
    return std::nullopt;
  }
  // Two digits make one byte, divided by 255 so that ff gives exactly 1. For "#ff8000" the middle
  // channel takes text[3] and text[4], giving 8 * 16 + 0 = 128 and 128 / 255, about 0.502; the
  // whole colour is (1, 0.502, 0).
  double channels[3];
  for (int c = 0; c < 3; ++c) {
    const int high = HexDigit(text[1 + 2 * c]);
    const int low = HexDigit(text[2 + 2 * c]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    channels[c] = (high * 16 + low) / 255.0;
  }
  return simhost::LightColor{channels[0], channels[1], channels[2]};
}

// Checks and converts one parsed document. The names seen so far build up in names_, so a reader
// serves a single document. Its methods carry a path such as "lights[2].keyframes.color" in where,
// which lets a fault deep in the file say exactly where it lies.
class SceneReader {
 public:
  explicit SceneReader(std::string name) : name_(std::move(name)) {}

  // Nulls are read before lights whatever their order in the file, so a light may have any null as
  // its parent, while a null can only follow an earlier null. Each name is remembered after its
  // layer is read, which also keeps a layer from being its own parent.
  Scene Read(const Json& root) {
    Object(root, "the top level", {"lights", "nulls"});
    Scene scene;
    if (root.contains("nulls")) {
      ForEach(root["nulls"], "nulls", [&](const Json& item, const std::string& where) {
        scene.layers.push_back(Null(item, where));
        Remember(scene.layers.back(), where);
      });
    }
    // The "lights" field is required, but an empty list passes and leaves the light count
    // unchanged.
    if (!root.contains("lights")) {
      throw Fault("has no \"lights\"");
    }
    ForEach(root["lights"], "lights", [&](const Json& item, const std::string& where) {
      scene.layers.push_back(Light(item, where));
      Remember(scene.layers.back(), where);
      // Counts every light in the file, including those with "enabled" set to false.
      ++scene.light_count;
    });
    return scene;
  }

  // Returns the error instead of throwing it, so call sites read as a plain throw. It is public
  // because ParseScene reports malformed JSON through it, in the same form as the reader's own
  // faults.
  SceneError Fault(const std::string& what) const {
    return SceneError("scene file \"" + name_ + "\" " + what);
  }

 private:
  // Calls body with each item and its zero-based path, so the second light is "lights[1]". An
  // empty list is accepted and calls nothing.
  template <typename Body>
  void ForEach(const Json& list, const std::string& where, Body body) {
    if (!list.is_array()) {
      throw Fault(where + " must be a list [...]");
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
      body(list[i], where + "[" + std::to_string(i) + "]");
    }
  }

  // Refuses fields outside the known list, so a misspelt name is reported instead of silently
  // having no effect. Callers run it first: once it has passed, item is an object and its fields
  // can be looked up by name.
  void Object(const Json& item, const std::string& where, const std::vector<std::string>& known) {
    if (!item.is_object()) {
      throw Fault(where + " must be an object {...}");
    }
    for (const auto& [key, value] : item.items()) {
      if (std::find(known.begin(), known.end(), key) == known.end()) {
        throw Fault("has an unknown field \"" + key + "\" in " + where + DidYouMean(key, known));
      }
    }
  }

  // Integers are accepted as well as fractions; both come out as double. Text that looks like a
  // number is refused.
  double Number(const Json& value, const std::string& where) const {
    if (!value.is_number()) {
      throw Fault(where + " must be a number");
    }
    return value.get<double>();
  }

  simhost::Point3 Point(const Json& value, const std::string& where) const {
    if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() ||
        !value[2].is_number()) {
      throw Fault(where + " must be three numbers [x, y, z]");
    }
    return {value[0].get<double>(), value[1].get<double>(), value[2].get<double>()};
  }

  // Accepts two forms with one result: a "#rrggbb" text goes through HexColor, and a list of three
  // numbers is taken as it stands.
  simhost::LightColor Color(const Json& value, const std::string& where) const {
    if (value.is_string()) {
      const std::string text = value.get<std::string>();
      if (text.empty() || text.front() != '#') {
        throw Fault(where + " must be [red, green, blue] (0 to 1) or \"#rrggbb\"");
      }
      if (const auto color = HexColor(text)) {
        return *color;
      }
      throw Fault(where + " must be [red, green, blue] (0 to 1) or \"#rrggbb\"");
    }
    if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() ||
        !value[2].is_number()) {
      throw Fault(where + " must be [red, green, blue] (0 to 1) or \"#rrggbb\"");
    }
    return {value[0].get<double>(), value[1].get<double>(), value[2].get<double>()};
  }

  // Reads the [time, value] pairs of one animated field. The convert function turns the second
  // element into T and gets its own path, such as "lights[0].keyframes.intensity[2] value", so a
  // bad value is reported at its keyframe. An empty list is refused.
  template <typename T, typename Convert>
  std::vector<simhost::StreamKeyframe<T>> Keys(const Json& list, const std::string& where,
                                               Convert convert) const {
    if (!list.is_array() || list.empty()) {
      throw Fault(where + " must be a list of [time, value] pairs");
    }
    std::vector<simhost::StreamKeyframe<T>> keys;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string at = where + "[" + std::to_string(i) + "]";
      const Json& pair = list[i];
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number()) {
        throw Fault(at + " must be a [time, value] pair");
      }
      const double seconds = pair[0].get<double>();
      // Times must strictly increase, so an equal time fails too: with times 0, 1, 1 the third
      // pair stops here because 1 < 1 is false. The file's order is kept and never sorted.
      if (!keys.empty() && !(keys.back().seconds < seconds)) {
        throw Fault(where + " keyframe times must increase");
      }
      keys.push_back({seconds, convert(pair[1], at + " value")});
    }
    return keys;
  }

  // Whether the item's keyframes animate this field (their form is checked when they are read).
  static bool Keyed(const Json& item, const char* field) {
    // This can run before the form of "keyframes" has been checked, so it tests for an object
    // itself and answers false for anything else.
    return item.contains("keyframes") && item["keyframes"].is_object() &&
           item["keyframes"].contains(field);
  }

  // Shared by nulls and lights, and called before their keyframes are applied. It therefore looks
  // ahead with Keyed, so that a constant orientation beside an animated point of interest, or the
  // reverse, is caught as well as two constants.
  void PositionAndTurn(const Json& item, const std::string& where, simhost::Layer& layer) const {
    if (item.contains("position")) {
      layer.transform.position = Point(item["position"], where + ".position");
    }
    // An aimed layer ignores its orientation, so a file giving both would not get what it says.
    const bool turned = item.contains("orientation") || Keyed(item, "orientation");
    const bool aimed = item.contains("point_of_interest") || Keyed(item, "point_of_interest");
    if (turned && aimed) {
      throw Fault(where + " gives both \"orientation\" and \"point_of_interest\"; choose one");
    }
    if (item.contains("orientation")) {
      layer.transform.orientation = Point(item["orientation"], where + ".orientation");
    }
    if (item.contains("point_of_interest")) {
      layer.transform.point_of_interest =
          Point(item["point_of_interest"], where + ".point_of_interest");
    }
  }

  // Leaves the stream untouched when the field has no keyframes, so a constant set earlier, or the
  // layer's default, stays in place.
  void PointKeys(const Json& keys, const std::string& where, const char* field,
                 simhost::Animated<simhost::Point3>& stream) const {
    if (keys.contains(field)) {
      stream.SetKeyframes(Keys<simhost::Point3>(
          keys[field], where + "." + field,
          [this](const Json& v, const std::string& at) { return Point(v, at); }));
    }
  }

  // An empty result means the layer is unnamed. A file may leave the name out but may not write
  // "", which would otherwise look the same as no name.
  std::string Name(const Json& item, const std::string& where) const {
    if (!item.contains("name")) {
      return {};
    }
    if (!item["name"].is_string() || item["name"].get<std::string>().empty()) {
      throw Fault(where + ".name must be a non-empty text");
    }
    return item["name"].get<std::string>();
  }

  // An empty result means no parent. A written "" is still refused, since Remember never stores an
  // empty name.
  std::string Parent(const Json& item, const std::string& where) const {
    if (!item.contains("parent")) {
      return {};
    }
    if (!item["parent"].is_string()) {
      throw Fault(where + ".parent must be the name of a null or an earlier light");
    }
    const std::string parent = item["parent"].get<std::string>();
    // Only layers already read are in names_, so parent chains point backwards and cannot form a
    // loop.
    if (names_.count(parent) == 0) {
      throw Fault(where + ".parent \"" + parent +
                  "\" is not a null or a light that comes before it");
    }
    return parent;
  }

  // Nulls and lights share one set of names, because "parent" refers to either kind by name alone.
  // Unnamed layers are skipped, so there can be many of them, but none can be a parent.
  void Remember(const SceneLayer& layer, const std::string& where) {
    if (layer.layer.name.empty()) {
      return;
    }
    if (!names_.insert(layer.layer.name).second) {
      throw Fault("names \"" + layer.layer.name + "\" twice (again in " + where + ")");
    }
  }

  SceneLayer Null(const Json& item, const std::string& where) {
    Object(item, where, {"name", "position", "orientation", "scale", "parent", "keyframes"});
    const std::string keys_at = where + ".keyframes";
    if (item.contains("keyframes")) {
      Object(item["keyframes"], keys_at, {"position", "orientation", "scale"});
    }
    // Braced initialisers run left to right, so a fault in the name is reported before one in the
    // parent.
    SceneLayer result{simhost::Layer::Av(Name(item, where)), Parent(item, where)};
    if (item.contains("point_of_interest")) {
      throw Fault(where + " is a null, which has no point of interest");
    }
    PositionAndTurn(item, where, result.layer);
    if (item.contains("scale")) {
      result.layer.transform.scale = Point(item["scale"], where + ".scale");
    }
    // Keyframes go on after the constants, so a field given both ways has its keyframes set last.
    if (item.contains("keyframes")) {
      const Json& keys = item["keyframes"];
      simhost::LayerTransform& transform = result.layer.transform;
      PointKeys(keys, keys_at, "position", transform.position);
      PointKeys(keys, keys_at, "orientation", transform.orientation);
      PointKeys(keys, keys_at, "scale", transform.scale);
    }
    return result;
  }

  // The type is settled first because the layer is created from it. Constants follow, then checks
  // that depend on several fields, and keyframes last. Fields that are left out keep the values
  // simhost::Layer::Light gave the layer.
  SceneLayer Light(const Json& item, const std::string& where) {
    Object(item, where,
           {"name", "type", "position", "point_of_interest", "orientation", "intensity", "color",
            "cone_angle", "cone_feather", "enabled", "in", "out", "parent", "keyframes"});
    if (!item.contains("type") || !item["type"].is_string()) {
      throw Fault(where + " needs a \"type\": parallel, spot, point or ambient");
    }
    const std::string type = item["type"].get<std::string>();
    const std::map<std::string, AEGP_LightType> types = {{"parallel", AEGP_LightType_PARALLEL},
                                                         {"spot", AEGP_LightType_SPOT},
                                                         {"point", AEGP_LightType_POINT},
                                                         {"ambient", AEGP_LightType_AMBIENT}};
    const auto found = types.find(type);
    if (found == types.end()) {
      throw Fault(where + ".type \"" + type + "\" is not parallel, spot, point or ambient" +
                  DidYouMean(type, {"parallel", "spot", "point", "ambient"}));
    }
    SceneLayer result{simhost::Layer::Light(found->second, Name(item, where)), Parent(item, where)};
    simhost::Layer& layer = result.layer;
    // Point and spot lights must say where they stand, by a constant position or by position
    // keyframes alone. Parallel and ambient lights may leave it out.
    const bool placed =
        found->second == AEGP_LightType_POINT || found->second == AEGP_LightType_SPOT;
    if (placed && !item.contains("position") && !Keyed(item, "position")) {
      throw Fault(where + " is a " + type + " light and needs a \"position\"");
    }
    PositionAndTurn(item, where, layer);
    if (item.contains("intensity")) {
      layer.streams.intensity = Number(item["intensity"], where + ".intensity");
    }
    if (item.contains("color")) {
      layer.streams.color = Color(item["color"], where + ".color");
    }
    if (item.contains("cone_angle")) {
      layer.streams.cone_angle = Number(item["cone_angle"], where + ".cone_angle");
    }
    if (item.contains("cone_feather")) {
      layer.streams.cone_feather = Number(item["cone_feather"], where + ".cone_feather");
    }
    if (item.contains("enabled")) {
      if (!item["enabled"].is_boolean()) {
        throw Fault(where + ".enabled must be true or false");
      }
      layer.video_on = item["enabled"].get<bool>();
    }
    if (item.contains("in")) {
      layer.in_point = Number(item["in"], where + ".in");
    }
    if (item.contains("out")) {
      layer.out_point = Number(item["out"], where + ".out");
    }
    // Checked after both fields are read, so a file giving only one is compared with the layer's
    // default for the other. Equal times are refused too, as the light would never be on.
    if (!(layer.in_point < layer.out_point)) {
      throw Fault(where + " goes out (\"out\") before it comes in (\"in\")");
    }
    if (item.contains("keyframes")) {
      LightKeyframes(item["keyframes"], where + ".keyframes", layer);
    }
    return result;
  }

  void LightKeyframes(const Json& keys, const std::string& where, simhost::Layer& layer) {
    Object(keys, where,
           {"position", "orientation", "point_of_interest", "intensity", "color", "cone_angle",
            "cone_feather"});
    const auto number = [this](const Json& v, const std::string& at) { return Number(v, at); };
    PointKeys(keys, where, "position", layer.transform.position);
    PointKeys(keys, where, "orientation", layer.transform.orientation);
    if (keys.contains("point_of_interest")) {
      // Keyframes alone aim the light as well as a constant point does.
      if (!layer.transform.point_of_interest) {
        // PointKeys writes through a reference, so the optional must hold a stream before it is
        // dereferenced below.
        layer.transform.point_of_interest.emplace();
      }
      PointKeys(keys, where, "point_of_interest", *layer.transform.point_of_interest);
    }
    if (keys.contains("intensity")) {
      layer.streams.intensity.SetKeyframes(
          Keys<double>(keys["intensity"], where + ".intensity", number));
    }
    if (keys.contains("color")) {
      layer.streams.color.SetKeyframes(Keys<simhost::LightColor>(
          keys["color"], where + ".color",
          [this](const Json& v, const std::string& at) { return Color(v, at); }));
    }
    if (keys.contains("cone_angle")) {
      layer.streams.cone_angle.SetKeyframes(
          Keys<double>(keys["cone_angle"], where + ".cone_angle", number));
    }
    if (keys.contains("cone_feather")) {
      layer.streams.cone_feather.SetKeyframes(
          Keys<double>(keys["cone_feather"], where + ".cone_feather", number));
    }
  }

  std::string name_;
  // Names of the layers read so far, used both to refuse duplicates and to resolve parents.
  std::set<std::string> names_;
};

}  // namespace

// Only the parse sits inside the try block; faults found by Read pass through with their own
// wording. Empty text is not valid JSON and fails here as well.
Scene ParseScene(const std::string& text, const std::string& name) {
  SceneReader reader(name);
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::exception& error) {
    // nlohmann's message starts with "[json.exception.parse_error.101] parse error at line 3,
    // column 5: ..."; the part after the bracket is what a user needs. A number too large for
    // a double comes as an out_of_range error from the same parse.
    std::string what = error.what();
    // With the prefix "[json.exception.parse_error.101] " the bracket is found at index 31 and the
    // text kept starts at 33. A message without such a prefix is used whole.
    const std::size_t bracket = what.find("] ");
    if (bracket != std::string::npos) {
      what = what.substr(bracket + 2);
    }
    throw reader.Fault("is not valid JSON: " + what);
  }
  return reader.Read(root);
}

namespace {

// An open file, closed when its scope ends.
struct OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

}  // namespace

Scene ReadSceneFile(const std::string& path) {
  // Opened without waiting, so a FIFO cannot hold the host in open(); a folder, a FIFO or a
  // device is refused, and so is a file past the size limit before any of it is read (a sparse
  // file of a gigabyte takes no room on the disk and all of it in memory).
  OpenFile file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) {
    throw SceneError("cannot read scene file \"" + path + "\": " + std::strerror(errno));
  }
  struct stat status {};
  // The open descriptor is examined, not the path, so the type and size belong to the very file
  // that is read below even if the path is replaced meanwhile.
  if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    throw SceneError("scene file \"" + path + "\" is not a file");
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size > kMaxSceneFileBytes) {
    constexpr std::uint64_t kMegabyte = 1 << 20;
    // The file's size is rounded up, so one byte over 3 MB is reported as 4 MB. Rounding down
    // could name the limit itself as the size of a file that exceeds it.
    throw SceneError(
        "scene file \"" + path + "\" is " + std::to_string((size + kMegabyte - 1) / kMegabyte) +
        " MB; a scene file is at most " + std::to_string(kMaxSceneFileBytes / kMegabyte) + " MB");
  }
  // Read straight into the text the parser is given: one copy of the file in memory.
  std::string text(static_cast<std::size_t>(size), '\0');
  std::size_t read = 0;
  // A read may return less than asked for, so the loop continues from where the last one stopped,
  // and a read interrupted by a signal is tried again.
  while (read < text.size()) {
    const ssize_t got = ::read(file.fd, text.data() + read, text.size() - read);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      throw SceneError("cannot read scene file \"" + path + "\": " + std::strerror(errno));
    }
    // The file ended earlier than its size promised, for instance because it was shortened after
    // fstat. The resize below then drops the unread zero bytes, which the parser would otherwise
    // see as part of the text.
    if (got == 0) {
      break;
    }
    read += static_cast<std::size_t>(got);
  }
  text.resize(read);
  return ParseScene(text, path);
}

// Converts parent names into the indices that composition.Add returns. Layers are added in scene
// order, and ParseScene guarantees that a parent comes before its child, so the lookup succeeds
// for any scene it made. For a scene built otherwise, an unknown or later parent makes at() throw
// std::out_of_range.
void AddSceneToComposition(const Scene& scene, simhost::Composition& composition) {
  std::map<std::string, int> indices;
  for (const SceneLayer& item : scene.layers) {
    // The layer is copied because its parent index belongs to this composition, while the scene
    // stays unchanged and can be added to another one.
    simhost::Layer layer = item.layer;
    if (!item.parent.empty()) {
      layer.transform.parent = indices.at(item.parent);
    }
    const int index = composition.Add(layer);
    if (!layer.name.empty()) {
      indices[layer.name] = index;
    }
  }
}

}  // namespace plinket
