// Memorize and place on nodes whose results are known exactly.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/pivot/pinmark_session.h"

namespace orvel::pivot_test {
namespace {

using host::Method;

class PivotWorkedExample : public PinmarkTest {
 protected:
  // Memorize on a node moved by (10, 0, 0) with pivot (1, 2, 3): (11, 2, 3).
  void RecordElevenTwoThree() {
    host::TestNode& source = LoneNode("source");
    source.placement = host::MakeTransform({1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 0, 0}, 1);
    source.pivot = {1, 2, 3};
    ASSERT_TRUE(Run(kMemorize, &source));
    scene_.log().Clear();
  }

  // What the place run handed to SetPlacement and SetPivot.
  void ExpectPlaced(const NodeTransform& read, const Vector3& translation, const Vector3& pivot) {
    const host::SetValue* placed = LastSetValue(scene_.log(), Method::kSetPlacement);
    const host::SetValue* pivoted = LastSetValue(scene_.log(), Method::kSetPivot);
    ASSERT_NE(placed, nullptr) << scene_.log().DescribeAll();
    ASSERT_NE(pivoted, nullptr) << scene_.log().DescribeAll();
    EXPECT_EQ(placed->transform.t, translation);
    EXPECT_EQ(pivoted->vector, pivot);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(placed->transform.m[i], read.m[i]) << "matrix element " << i;
    EXPECT_EQ(placed->transform.s, read.s);
  }
};

// A node listed after the target, whose box joins the target's.
struct Neighbour {
  NodeTransform frameTransform;
  BoundingBox box;
};

// A place run with the point (11, 2, 3) recorded: the target as it was, and
// the translation and pivot the run must write. Without a neighbour the
// target's list holds only itself.
struct PlaceExample {
  const char* name;
  NodeTransform placement;
  Vector3 axisScale;
  BoundingBox box;
  std::optional<Neighbour> neighbour;
  Vector3 translation;
  Vector3 pivot;
};

const NodeTransform kIdentity = host::IdentityTransform();
// A quarter turn about z.
const float kQuarterTurn[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};

const PlaceExample kPlaceExamples[] = {
    // d = (5.5, 1, 1.5) is the new pivot; the node's own box leaves c at the
    // origin, so the translation is the recorded point itself.
    {"scaled node",
     host::MakeTransform({1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 2),
     {1, 1, 1},
     {},
     std::nullopt,
     {11, 2, 3},
     {5.5f, 1, 1.5f}},
    // A point box at the origin for the target, and a neighbour whose box
    // puts the centre of both at c = (1, 0, 0). u = (0, 1, 0): the turned c
    // scaled per axis; scaling c before turning it would give (0, 2, 0). The
    // pivot is (m^T (10, 1, 2)) / (2, 1, 1).
    {"axis scale multiplies the turned reference point",
     host::MakeTransform(kQuarterTurn, {1, 1, 1}, 1),
     {2, 1, 1},
     {},
     Neighbour{kIdentity, {0, -1, -1, 2, 1, 1}},
     {11, 1, 3},
     {0.5f, -10, 2}},
    // A shear, whose transpose (1 0 0 | 1 1 0 | 0 0 1) is not its inverse
    // (1 -1 0 | 0 1 0 | 0 0 1): the pivot says which one was applied.
    {"transpose stands in for the inverse",
     host::MakeTransform({1, 1, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 1),
     {1, 1, 1},
     {},
     std::nullopt,
     {11, 2, 3},
     {11, 13, 3}},
    // Combined box (0, -1, -1)..(11, 2, 2), the neighbour's corners given
    // high first: c = (5.5, 0.5, 0.5) lands on the recorded point.
    {"centre of both boxes",
     kIdentity,
     {1, 1, 1},
     {0, 0, 0, 2, 2, 2},
     Neighbour{host::MakeTransform({1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 0, 0}, 1), {1, 1, 1, -1, -1, -1}},
     {5.5f, 1.5f, 2.5f},
     {11, 2, 3}},
};

TEST_F(PivotWorkedExample, PlaceTakesThePivotAndTranslationWorkedOutByHand) {
  for (const PlaceExample& example : kPlaceExamples) {
    SCOPED_TRACE(example.name);
    ASSERT_NO_FATAL_FAILURE(RecordElevenTwoThree());
    host::TestNode& target = scene_.Add(std::string("target, ") + example.name);
    target.placement = example.placement;
    target.axisScale = example.axisScale;
    target.box = example.box;
    scene_.ListNode(target, target);
    if (example.neighbour) {
      host::TestNode& neighbour = scene_.Add(std::string("neighbour, ") + example.name);
      neighbour.frameTransform = example.neighbour->frameTransform;
      neighbour.box = example.neighbour->box;
      scene_.ListNode(target, neighbour);
    }

    ASSERT_TRUE(Run(kPlace, &target));
    ExpectPlaced(example.placement, example.translation, example.pivot);
  }
}

TEST_F(PivotWorkedExample, MemorizeMapsPivotThroughAxisScaleFirst) {
  host::TestNode& source = LoneNode("source");
  source.placement = host::MakeTransform({0, -1, 0, 1, 0, 0, 0, 0, 1}, {10, 20, 30}, 2);
  source.axisScale = {3, 1, 1};
  source.pivot = {1, 1, 1};
  ASSERT_TRUE(Run(kMemorize, &source));
  // q = (3, 1, 1); m q = (-1, 3, 1); 2 (m q) + t = (8, 26, 32).
  host::TestNode& target = LoneNode("target");
  ASSERT_TRUE(Run(kPlace, &target));
  const host::SetValue* pivoted = LastSetValue(scene_.log(), Method::kSetPivot);
  ASSERT_NE(pivoted, nullptr) << scene_.log().DescribeAll();
  EXPECT_EQ(pivoted->vector, (Vector3{8, 26, 32}));
}

}  // namespace
}  // namespace orvel::pivot_test
