#include "tools/orvel-scene/run/tree_walk.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace orvel::scene_tool {
namespace {

std::vector<std::string> Walked(std::span<host::TestNode* const> tops) {
  std::vector<std::string> lines;
  WalkTree(tops, [&](const host::TestNode& node, std::size_t depth) {
    lines.push_back(std::to_string(depth) + " " + std::string(node.name()));
  });
  return lines;
}

// Top-level nodes with and without children, a leaf that ends a deep
// branch, after which the walk goes on several levels up, and a copy
// inserted in the middle of a list, which renumbers those after it.
TEST(TreeWalkTest, ParentsBeforeChildrenInOrder) {
  host::Scene scene;
  host::TestNode& a = scene.Add("a");
  host::TestNode& b = scene.Add("b", &a);
  host::TestNode& c = scene.Add("c", &b);
  scene.Add("d", &c);
  host::TestNode& e = scene.Add("e", &a);
  scene.Add("f");
  host::TestNode& g = scene.Add("g");
  scene.Add("h", &g);
  ASSERT_EQ(b.InsertSibling(e.Duplicate(0)), hr::kOk);  // a: b, e', e

  EXPECT_EQ(Walked(scene.root().children()),
            (std::vector<std::string>{"0 a", "1 b", "2 c", "3 d", "1 e'", "1 e", "0 f", "0 g", "1 h"}));
  EXPECT_EQ(Walked(std::vector<host::TestNode*>{&c, &g}), (std::vector<std::string>{"0 c", "1 d", "0 g", "1 h"}));
  EXPECT_TRUE(Walked({}).empty());
  std::vector<std::string> below;
  WalkTree(&b, [&](const host::TestNode& node, std::size_t depth) {
    below.push_back(std::to_string(depth) + " " + std::string(node.name()));
  });
  EXPECT_EQ(below, (std::vector<std::string>{"0 b", "1 c", "2 d"}));
}

}  // namespace
}  // namespace orvel::scene_tool
