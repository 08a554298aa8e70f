/*
 * Tests of the host's scene model. Nodes keep their addresses and ids, with a hidden root first.
 * Own accepts only the exact address of a node of its own scene. Optional node values read as
 * defaults until given, and Duplicate copies them rather than sharing them. Names stay where they
 * were stored, and unbalanced references and node lists are reported as faults. Every test builds
 * its own Scene, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/same_bits.h"
#include "host/scene.h"

namespace orvel::host {
namespace {

// The cast to SceneNode comes first so the offset counts from the base address the scene knows;
// the result is a pointer near a node that is no node.
SceneNode* Shifted(const TestNode& node, std::ptrdiff_t bytes) {
  return reinterpret_cast<SceneNode*>(reinterpret_cast<uintptr_t>(static_cast<const SceneNode*>(&node)) + bytes);
}

// Enough nodes to fill several blocks of the store, the largest among them.
TEST(SceneNodes, EveryNodeIsItsOwnAndStaysWhereItWasMade) {
  Scene scene;
  std::vector<TestNode*> made;
  // When i % 7 == 0 the conditional never evaluates made.back(), so the empty vector at i = 0 is
  // never read.
  for (int i = 0; i < 40000; ++i) made.push_back(&scene.Add("n" + std::to_string(i), i % 7 == 0 ? nullptr : made.back()));
  // The root sits at index 0, so made[i] is nodes()[i + 1] with id i + 1; the 40000th node has id
  // 40000.
  ASSERT_EQ(scene.nodes().size(), made.size() + 1);  // and the hidden root
  for (std::size_t i = 0; i < made.size(); ++i) {
    ASSERT_EQ(scene.nodes()[i + 1], made[i]);
    ASSERT_EQ(scene.Own(made[i]), made[i]);
    ASSERT_EQ(made[i]->id(), i + 1);
  }
  EXPECT_EQ(scene.Own(&scene.root()), &scene.root());
}

TEST(SceneNodes, PointersThatAreNoNodeOfTheSceneAreRefused) {
  Scene scene;
  TestNode& first = scene.Add("first");
  TestNode& last = scene.Add("last");
  Scene other;
  TestNode& foreign = other.Add("foreign");
  // A list entry is memory the scene hands out that is not a node, so it serves as one of the
  // refused pointers.
  RefusingEntry& entry = scene.ListRefusing(first, Refusal::kRefuse);
  int onTheStack = 0;
  const struct {
    const char* what;
    SceneNode* pointer;
  } cases[] = {
      {"null", nullptr},
      {"a node of another scene", &foreign},
      {"one byte into a node", Shifted(first, 1)},
      {"half a node on", Shifted(first, sizeof(TestNode) / 2)},
      {"the room after the last node made", Shifted(last, sizeof(TestNode))},
      {"before the first node", Shifted(scene.root(), -static_cast<std::ptrdiff_t>(sizeof(TestNode)))},
      {"a list entry", reinterpret_cast<SceneNode*>(&entry)},
      {"the stack", reinterpret_cast<SceneNode*>(&onTheStack)},
  };
  // Each case must give null, including addresses one byte or half a node off a real one.
  for (const auto& c : cases) EXPECT_EQ(scene.Own(c.pointer), nullptr) << c.what;
}

TEST(SceneNodes, PlacementAndFrameReadAsIdentityUntilGivenAndCopiesOwnTheirs) {
  Scene scene;
  TestNode& node = scene.Add("node");
  const NodeTransform identity = IdentityTransform();
  const NodeTransform& placement = node.placement;
  // Bytes are compared, so a signed zero or any other differing bit counts as a difference.
  EXPECT_EQ(0, std::memcmp(&placement, &identity, sizeof identity));
  EXPECT_FALSE(node.placement.given());

  node.placement = MakeTransform({2, 0, 0, 0, 2, 0, 0, 0, 2}, {1, 2, 3}, 1);
  auto* copy = static_cast<TestNode*>(node.Duplicate(0));
  ASSERT_NE(copy, nullptr);
  // Writing through the copy must leave the source's translation at 1, which shows that Duplicate
  // copied the given value.
  copy->placement->t.x = 9;
  EXPECT_EQ(node.placement->t.x, 1) << "the copy shares its source's placement";
  EXPECT_FALSE(copy->frameTransform.given());
}

TEST(SceneNodes, OneRecordForPlacementAndTransform) {
  Scene scene;
  TestNode& node = scene.Add("node");
  // With this flag set, SetPlacement writes `transform` and GetPlacement reads it back, while
  // `placement` itself stays ungiven.
  node.placementIsTransform = true;
  const NodeTransform moved = MakeTransform({1, 0, 0, 0, 1, 0, 0, 0, 1}, {4, 5, 6}, 2);
  node.SetPlacement(&moved, 0);
  NodeTransform answered{};
  node.GetPlacement(&answered);
  EXPECT_EQ(0, std::memcmp(&node.transform, &moved, sizeof moved));
  EXPECT_EQ(0, std::memcmp(&answered, &moved, sizeof moved));
  EXPECT_FALSE(node.placement.given()) << "the transform stands for the placement";
}

TEST(SceneNodes, PivotAxisScaleAndBoxReadAsTheirDefaultsUntilGiven) {
  Scene scene;
  TestNode& node = scene.Add("node");
  Vector3 vector{};
  BoundingBox box{};
  ASSERT_EQ(node.GetPivot(&vector), hr::kOk);
  // SameBits compares bit patterns, so -0.0 and 0 would count as different here.
  EXPECT_TRUE(SameBits(vector, Vector3{0, 0, 0}));
  ASSERT_EQ(node.GetAxisScale(&vector), hr::kOk);
  EXPECT_TRUE(SameBits(vector, Vector3{1, 1, 1}));
  ASSERT_EQ(node.GetBoundingBox(&box, 0), hr::kOk);
  EXPECT_TRUE(SameBits(box, BoundingBox{}));
  EXPECT_FALSE(node.pivot.given() || node.axisScale.given() || node.box.given());
}

TEST(SceneNodes, ACopyKeepsGivenValuesAndChangesThemAsItsOwn) {
  Scene scene;
  TestNode& node = scene.Add("node");
  // The -0.0f checks that the copy keeps the sign bit, which == would ignore.
  node.pivot = {-0.0f, 2, 3};
  node.axisScale = {1, 1, 4};
  node.box = {-1, -2, -3, 1, 2, 3};
  auto* copy = static_cast<TestNode*>(node.Duplicate(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(SameBits<Vector3>(copy->pivot, {-0.0f, 2, 3}));
  EXPECT_TRUE(SameBits<Vector3>(copy->axisScale, {1, 1, 4}));
  EXPECT_TRUE(SameBits<BoundingBox>(copy->box, {-1, -2, -3, 1, 2, 3}));

  const Vector3 moved{7, 8, 9};
  ASSERT_EQ(copy->SetPivot(&moved), hr::kOk);
  copy->box->x0 = -5;
  copy->axisScale = {2, 2, 2};
  EXPECT_TRUE(SameBits<Vector3>(node.pivot, {-0.0f, 2, 3}));
  EXPECT_TRUE(SameBits<Vector3>(node.axisScale, {1, 1, 4}));
  EXPECT_TRUE(SameBits<BoundingBox>(node.box, {-1, -2, -3, 1, 2, 3}));
  EXPECT_TRUE(SameBits<Vector3>(copy->pivot, moved));
  EXPECT_EQ(copy->box->x0, -5);
}

// One holder's value given to many nodes, as a scene builder gives a box
// that all its nodes have; each node still changes only its own.
TEST(SceneNodes, NodesGivenOneHoldersValueChangeOnlyTheirOwn) {
  Scene scene;
  TestNode& first = scene.Add("first");
  TestNode& second = scene.Add("second");
  {
    // The holder is reset and then destroyed before the nodes are read, so each node must have
    // taken its own copy when assigned.
    RareBox shared;
    shared = BoundingBox{-1, -1, -1, 1, 1, 1};
    first.box = shared;
    second.box = shared;
    shared = BoundingBox{};
  }
  second.box = BoundingBox{0, 0, 0, 2, 2, 2};
  EXPECT_TRUE(SameBits<BoundingBox>(first.box, {-1, -1, -1, 1, 1, 1}));
  EXPECT_TRUE(SameBits<BoundingBox>(second.box, {0, 0, 0, 2, 2, 2}));
  // Assigning a node's box from a reference to itself must keep the value, not clear it first.
  const RareBox& same = first.box;
  first.box = same;
  EXPECT_TRUE(SameBits<BoundingBox>(first.box, {-1, -1, -1, 1, 1, 1})) << "given itself";
}

// Names are kept by the scene; a node's name must stay where it is however
// many names come after it, and a name longer than the scene's chunks of
// names be kept whole.
TEST(SceneNodes, NamesStayWhereTheyAreKept) {
  Scene scene;
  const std::string longName(100000, 'x');
  TestNode& first = scene.Add("first");
  const std::string_view kept = first.name();
  for (int i = 0; i < 20000; ++i) scene.Add("node" + std::to_string(i));
  TestNode& longest = scene.Add(longName);
  TestNode& after = scene.Add("after");
  // The same data pointer after 20000 more names shows that the name was never moved.
  EXPECT_EQ(first.name().data(), kept.data());
  EXPECT_EQ(first.name(), "first");
  EXPECT_EQ(longest.name(), longName);
  EXPECT_EQ(after.name(), "after");
  // The root is at 0 and "first" at 1, so node i is at i + 2 and "node19999" is at 20001.
  EXPECT_EQ(scene.Find("node19999"), scene.nodes()[20001]);
  EXPECT_EQ(scene.Add("").name(), "");
  auto* copy = static_cast<TestNode*>(after.Duplicate(0));
  ASSERT_NE(copy, nullptr);
  // A duplicate's name is its source's with an apostrophe appended.
  EXPECT_EQ(copy->name(), "after'");
}

// References and node lists handed out and not given back are faults of
// the node that holds them, found however many nodes the scene has, and
// gone once balanced; one given back too often is one too.
TEST(SceneNodes, BalancesThatAreOffAreFaults) {
  Scene scene;
  for (int i = 0; i < 100; ++i) scene.Add("n" + std::to_string(i));
  // Index 40 holds n39 because the root takes index 0; the fault messages name nodes this way.
  TestNode& held = *scene.nodes()[40];
  TestNode& listed = *scene.nodes()[70];
  EXPECT_TRUE(scene.faults().empty());

  held.AddRef();
  held.AddRef();
  int32_t count = 0;
  NodeListEntry* list = nullptr;
  ASSERT_EQ(listed.GetNodeList(&count, &list), hr::kOk);
  EXPECT_EQ(scene.faults(), (std::vector<std::string>{"n39: 2 references not released",
                                                      "n69: node list fetched 1 more times than released"}));

  held.Release();
  held.Release();
  listed.ReleaseNodeList();
  EXPECT_TRUE(scene.faults().empty());

  // A third Release on a balanced node gives two faults: one for the Release itself and one for
  // the count now at -1.
  held.Release();
  const std::vector<std::string> faults = scene.faults();
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0], "n39: Release without a reference");
  EXPECT_EQ(faults[1], "n39: -1 references not released");
}

}  // namespace
}  // namespace orvel::host
