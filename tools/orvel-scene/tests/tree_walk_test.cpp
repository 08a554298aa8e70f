#include "tools/orvel-scene/run/tree_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvel::scene_tool {
namespace {

std::vector<std::string> Walked(const std::vector<host::TestNode*>& tops) {
  std::vector<std::string> lines;
  WalkTree(tops, [&](const host::TestNode& node, std::size_t depth) {
    lines.push_back(std::to_string(depth) + " " + std::string(node.name()));
  });
  return lines;
}

// Top-level nodes with and without children, a leaf that ends a deep
// branch and must climb several levels to a next sibling, and a copy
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
  EXPECT_EQ(Walked({&b}), (std::vector<std::string>{"0 b", "1 c", "2 d"}));
  EXPECT_EQ(Walked({&c, &g}), (std::vector<std::string>{"0 c", "1 d", "0 g", "1 h"}));
  EXPECT_TRUE(Walked({}).empty());
}

}  // namespace
}  // namespace orvel::scene_tool
