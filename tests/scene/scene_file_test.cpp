// Scene files: what a light in the file becomes in the composition (keyframed fields included),
// and the faults that stop a run (invalid JSON, unknown fields, wrong kinds of value, parents
// that do not come first).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>

#include "scene/scene_file.h"

namespace plinket {
namespace {

// Follows one null and two lights from JSON text through ParseScene and AddSceneToComposition to
// the finished layers. The key light sets nearly every field, while the ambient one leaves out its
// name, parent and times, so both given values and defaults are seen.
TEST(SceneFile, LightsBecomeCompositionLayersWithTheirStreamsAndParents) {
  const Scene scene = ParseScene(R"({
    "nulls": [{"name": "Rig", "position": [100, 50, 0], "scale": [200, 200, 200]}],
    "lights": [
      {"name": "Key", "type": "spot", "position": [10, 20, -300], "point_of_interest": [10, 20, 0],
       "intensity": 80, "color": "#ff8000", "cone_angle": 60, "cone_feather": 0,
       "parent": "Rig", "in": 0.5, "out": 2,
       "keyframes": {"intensity": [[0, 0], [1, 80]], "position": [[0, [0, 0, -100]], [2, [50, 0, -100]]]}},
      {"type": "ambient", "color": [0.1, 0.2, 0.3], "enabled": false}
    ]})",
                                 "scene.json");
  // The null counts as a layer but not as a light: three layers, two lights.
  ASSERT_EQ(scene.layers.size(), 3u);
  EXPECT_EQ(scene.light_count, 2);

  simhost::Composition composition;
  AddSceneToComposition(scene, composition);
  // Fatal, since the layers are fetched by index from here on. Layer 0 is taken, so the scene's
  // first layer, the null, lands at 1 and the lights follow at 2 and 3.
  ASSERT_EQ(composition.size(), 4);  // the effect's own layer, then the scene's
  const simhost::Layer& rig = composition.layer(1);
  EXPECT_EQ(rig.object_type, AEGP_ObjectType_AV);
  EXPECT_EQ(rig.transform.scale.At(0).x, 200);

  const simhost::Layer& key = composition.layer(2);
  EXPECT_EQ(key.object_type, AEGP_ObjectType_LIGHT);
  EXPECT_EQ(key.light_type, AEGP_LightType_SPOT);
  // The parent's name has become its index in the composition, which counts the effect's own
  // layer: "Rig" comes first in the scene but is number 1 here.
  EXPECT_EQ(key.transform.parent, 1);
  EXPECT_EQ(key.in_point, 0.5);
  EXPECT_EQ(key.out_point, 2);
  // Halfway between the keys (0, 0) and (1, 80). The constant intensity of 80 in the same light
  // gives way to the keyframes, otherwise this would read 80.
  EXPECT_DOUBLE_EQ(key.streams.intensity.At(0.5), 40);
  EXPECT_DOUBLE_EQ(key.transform.position.At(1).x, 25);
  // The hex pair 80 is 128, and channels are scaled by 255, not 256.
  EXPECT_DOUBLE_EQ(key.streams.color.At(0).green, 128 / 255.0);
  EXPECT_EQ(key.streams.cone_angle.At(0), 60);
  // A feather given as 0 must survive as 0 and not be taken for a field left out.
  EXPECT_EQ(key.streams.cone_feather.At(0), 0);
  ASSERT_TRUE(key.transform.point_of_interest.has_value());

  const simhost::Layer& ambient = composition.layer(3);
  EXPECT_EQ(ambient.light_type, AEGP_LightType_AMBIENT);
  // "enabled": false turns the layer's video switch off, but the layer is still added and keeps
  // its place in the order.
  EXPECT_FALSE(ambient.video_on);
  EXPECT_DOUBLE_EQ(ambient.streams.color.At(0).blue, 0.3);
  // -1 stands for no parent, as 0 is a valid layer index.
  EXPECT_EQ(ambient.transform.parent, -1);
}

// Checks that keyframes on orientation, scale and point of interest reach the layer's transform,
// are interpolated linearly between keys and hold the end values outside them.
TEST(SceneFile, KeyframesAnimateTheTransformFields) {
  const Scene scene = ParseScene(R"({
    "nulls": [{"name": "Rig", "keyframes": {"orientation": [[0, [0, 0, 0]], [2, [0, 0, 90]]],
                                            "scale": [[0, [100, 100, 100]], [2, [300, 100, 100]]]}}],
    "lights": [
      {"type": "spot", "position": [0, 0, -100],
       "keyframes": {"point_of_interest": [[0, [0, 0, 0]], [2, [100, 0, 0]]]}},
      {"type": "parallel", "orientation": [10, 0, 0],
       "keyframes": {"orientation": [[1, [0, 20, 0]], [3, [0, 40, 0]]]}}
    ]})",
                                 "scene.json");
  simhost::Composition composition;
  AddSceneToComposition(scene, composition);
  ASSERT_EQ(composition.size(), 4);
  const simhost::LayerTransform& rig = composition.layer(1).transform;
  // Time 1 is midway between the keys at 0 and 2, so each component is the mean of its two values:
  // z is 45 from 0 and 90, scale x is 200 from 100 and 300, and scale y stays at 100.
  EXPECT_DOUBLE_EQ(rig.orientation.At(1).z, 45);
  EXPECT_DOUBLE_EQ(rig.scale.At(1).x, 200);
  EXPECT_DOUBLE_EQ(rig.scale.At(1).y, 100);

  // Keyframes alone make the light aim.
  const simhost::LayerTransform& spot = composition.layer(2).transform;
  // Fatal, because the optional is dereferenced in the next lines.
  ASSERT_TRUE(spot.point_of_interest.has_value());
  EXPECT_DOUBLE_EQ(spot.point_of_interest->At(1).x, 50);
  // Past the last key at time 2 the value stays at 100 and is not extrapolated to 250.
  EXPECT_DOUBLE_EQ(spot.point_of_interest->At(5).x, 100);

  // Keyframes replace the constant.
  const simhost::LayerTransform& parallel = composition.layer(3).transform;
  // Before the first key at time 1 that key's value holds, so x is 0. A 10 here would mean the
  // constant orientation still showed through.
  EXPECT_DOUBLE_EQ(parallel.orientation.At(0).x, 0);
  EXPECT_DOUBLE_EQ(parallel.orientation.At(2).y, 30);
}

// Each case gives ParseScene a faulty scene and expects a SceneError whose text names the file and
// contains the case's fragment. Fragments are matched anywhere in the message, so wording around
// them may change, but field paths such as nulls[0].keyframes.scale[0] are pinned where a case
// spells them out.
TEST(SceneFile, FaultsNameTheFieldAndWhatIsWrong) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Rules worth noting among the cases: keyframe times must strictly increase, so two keys at time
  // 0 fail just as reversed ones do; a parent must be named earlier in the file, so "B" is refused
  // although it follows; and orientation clashes with point_of_interest whether both are constants
  // or one of them comes from keyframes.
  const Case cases[] = {
      {R"({"lights": [)", "is not valid JSON: "},
      {R"({"lights": [{"type": "point", "position": [0,0,0],}]})", "line 1"},
      // A number beyond a double is refused by the parser as out of range, not as a syntax error.
      {R"({"lights": [{"type": "point", "position": [1e400, 0, 0]}]})", "is not valid JSON: "},
      {R"({"lights": [], "camera": {}})", "unknown field \"camera\""},
      {R"({"lights": [{"type": "point", "position": [0,0,0], "colour": [1,1,1]}]})",
       "unknown field \"colour\" in lights[0] (did you mean \"color\"?)"},
      // The switch and the time span are not animated.
      {R"({"lights": [{"type": "parallel", "keyframes": {"enabled": [[0, true]]}}]})",
       "unknown field \"enabled\" in lights[0].keyframes"},
      {R"({"lights": [{"type": "parallel", "keyframes": {"out": [[0, 1]]}}]})",
       "unknown field \"out\" in lights[0].keyframes"},
      {R"({"lights": [{"type": "parallel", "keyframes": {"scale": [[0, [1, 1, 1]]]}}]})",
       "unknown field \"scale\" in lights[0].keyframes"},
      // Checked before the turn, so the field is named rather than a clash reported.
      {R"({"nulls": [{"orientation": [0,0,0], "keyframes": {"point_of_interest": [[0, [0,0,0]]]}}],
          "lights": []})",
       "unknown field \"point_of_interest\" in nulls[0].keyframes"},
      {R"({"nulls": [{"keyframes": {"scale": [[0, [1, 1]]]}}], "lights": []})",
       "nulls[0].keyframes.scale[0] value must be three numbers"},
      {R"({"lights": [{"type": "spot", "position": [0,0,0],
          "keyframes": {"point_of_interest": [[0, [0,0,0]], [0, [1,0,0]]]}}]})",
       "lights[0].keyframes.point_of_interest keyframe times must increase"},
      {R"({"nulls": []})", "has no \"lights\""},
      {R"({"lights": {}})", "lights must be a list"},
      {R"({"lights": [{"position": [0,0,0]}]})", "needs a \"type\""},
      {R"({"lights": [{"type": "sun"}]})", "lights[0].type \"sun\" is not parallel"},
      {R"({"lights": [{"type": "spot"}]})", "needs a \"position\""},
      {R"({"lights": [{"type": "point", "position": [0, 0]}]})", "three numbers"},
      {R"({"lights": [{"type": "ambient", "intensity": "high"}]})",
       "lights[0].intensity must be a number"},
      {R"({"lights": [{"type": "ambient", "color": "orange"}]})", "lights[0].color must be"},
      {R"({"lights": [{"type": "ambient", "enabled": 1}]})", "true or false"},
      {R"({"lights": [{"type": "ambient", "in": 2, "out": 1}]})", "goes out"},
      {R"({"lights": [{"type": "ambient", "parent": "Rig"}]})", "parent \"Rig\" is not"},
      {R"({"lights": [{"type": "ambient", "parent": "B"}, {"name": "B", "type": "ambient"}]})",
       "parent \"B\" is not"},
      {R"({"lights": [{"name": "A", "type": "ambient"}, {"name": "A", "type": "ambient"}]})",
       "names \"A\" twice"},
      {R"({"lights": [{"type": "ambient", "keyframes": {"intensity": [[1, 5], [0, 2]]}}]})",
       "times must increase"},
      {R"({"lights": [{"type": "parallel", "orientation": [0,0,0], "point_of_interest": [0,0,0]}]})",
       "choose one"},
      {R"({"lights": [{"type": "parallel", "point_of_interest": [0,0,0],
          "keyframes": {"orientation": [[0, [0,0,0]]]}}]})",
       "choose one"},
      {R"({"lights": [{"type": "parallel", "orientation": [0,0,0],
          "keyframes": {"point_of_interest": [[0, [0,0,0]]]}}]})",
       "choose one"},
  };
  for (const Case& c : cases) {
    try {
      // The file name is only a label for messages here, as the JSON is passed in directly.
      ParseScene(c.json, "s.json");
      // Reached only if nothing was thrown. It records a failure and lets the loop go on to the
      // remaining cases. An exception of another type is not caught below and ends the test as
      // failed.
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const SceneError& error) {
      const std::string what = error.what();
      EXPECT_NE(what.find("scene file \"s.json\""), std::string::npos) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

// A path that exists but is a folder gets its own message, apart from the one for a path that
// cannot be read. The temporary folder serves as the first and a name expected to be absent inside
// it as the second.
TEST(SceneFile, AFolderOrAMissingFileIsNamedAsSuch) {
  const std::string folder = ::testing::TempDir();
  // Spelling out the pair type on the first element lets the list's type be deduced, so the second
  // can be given in bare braces.
  for (const auto& [path, message] : {std::pair<std::string, const char*>{folder, "is not a file"},
                                      {folder + "/no_such_scene.json", "cannot read scene file"}}) {
    try {
      ReadSceneFile(path);
      ADD_FAILURE() << "no error for " << path;
    } catch (const SceneError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  }
}

// Guards the sample file against drifting from the format: any fault in it throws from
// ReadSceneFile and fails the test.
TEST(SceneFile, TheSampleInExamplesIsValid) {
  // The macro must expand to a string literal, since it is joined to the rest of the path by
  // literal concatenation.
  const Scene scene = ReadSceneFile(PLINKET_SOURCE_DIR "/examples/lights.json");
  // A sample with an empty list of lights would parse without a fault, so the count is checked as
  // well.
  EXPECT_GT(scene.light_count, 0);
}

}  // namespace
}  // namespace plinket
