// What ParseScene makes of a scene where the scanner reads it and where it
// leaves the text to sax_parse, and the keys given twice, which it tells
// apart by field where it can.
#include "tools/orvel-scene/read/scene_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/orvel-scene/read/input_error.h"

namespace orvel::scene_tool {
namespace {

std::string Refusal(const std::string& text) {
  try {
    ParseScene(text, "s.json");
  } catch (const InputError& error) {
    return error.what();
  }
  return "(taken)";
}

TEST(SceneFileTest, TellsTheFirstKeyGivenTwice) {
  const struct {
    const char* what;
    const char* text;
    const char* message;
  } cases[] = {
      {"a transform's field", R"({"nodes": {"a": {"transform": {"t": [0, 0, 0], "s": 1, "t": [1, 1, 1]}}}})",
       R"(s.json: nodes.a.transform: "t" is given twice)"},
      {"a node's unknown field", R"({"nodes": {"a": {"colour": 1, "box": [], "colour": 2}}})",
       R"(s.json: nodes.a: "colour" is given twice)"},
      {"a transform's field name in a node", R"({"nodes": {"a": {"m": 1, "m": 2}}})",
       R"(s.json: nodes.a: "m" is given twice)"},
      {"a node's field name in a transform", R"({"nodes": {"a": {"frame": {"pivot": 1, "pivot": 2}}}})",
       R"(s.json: nodes.a.frame: "pivot" is given twice)"},
      {"at the top", R"({"nodes": {}, "steps": [], "nodes": {}})", R"(s.json: top level: "nodes" is given twice)"},
      {"the first in the file",
       R"({"nodes": {"b": {"pivot": [], "box": [], "pivot": []}, "a": {"box": [], "box": []}}})",
       R"(s.json: nodes.b: "pivot" is given twice)"},
      {"each object its own fields",
       R"({"nodes": {"a": {"transform": {"s": 1}, "placement": {"s": 2}}, "b": {"transform": {"s": 3}}}})", "(taken)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Refusal(c.text), c.message);
  }
}

// A scene the scanner gives up on is read again from the start by a fresh
// reader: one that went on with the first would find node "a" twice.
TEST(SceneFileTest, ReadsAgainWhatTheScannerLeaves) {
  const SceneDescription scene =
      ParseScene(R"({"nodes": {"a": {"pivot": [1e-400, 2, 3], "children": ["b"]}, "b": {}}})", "s.json");
  ASSERT_EQ(scene.nodes.size(), 2u);
  EXPECT_EQ(scene.GeometryOf(scene.nodes[0]).pivot.x, 0.0f);
  EXPECT_EQ(scene.GeometryOf(scene.nodes[0]).pivot.z, 3.0f);
  ASSERT_EQ(scene.Children(scene.nodes[0]).size(), 1u);
  EXPECT_EQ(scene.Children(scene.nodes[0])[0], 1u);
  EXPECT_EQ(scene.IndexOf("b"), 1u);
}

}  // namespace
}  // namespace orvel::scene_tool
