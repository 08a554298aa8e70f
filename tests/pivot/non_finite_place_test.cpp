// A place run never hands the host a pivot or translation that is not
// finite: such a node is left as it is, with no change opened, and the run
// still counts as a run.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>

#include "tests/pivot/pinmark_session.h"

namespace orvel::pivot_test {
namespace {

using host::Method;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// 3.0e38f is finite, but in the Overflow case the recorded x minus the translation x is 3e38 -
// (-3e38) = 6e38. That is above the largest float, so single precision gives infinity.
constexpr float kHuge = 3.0e38f;

struct NonFiniteCase {
  const char* name;
  Vector3 recorded;  // the pivot memorized through the identity
  NodeTransform placement;
  Vector3 axisScale;
};
void PrintTo(const NonFiniteCase& c, std::ostream* out) { *out << c.name; }

// Only the first matrix entry varies, so a NaN put there reaches the matrix while the other eight
// entries stay those of the identity.
NodeTransform Placement(float m0, Vector3 t, float s) { return host::MakeTransform({m0, 0, 0, 0, 1, 0, 0, 0, 1}, t, s); }

class PivotNonFinitePlace : public PinmarkTest, public ::testing::WithParamInterface<NonFiniteCase> {};

TEST_P(PivotNonFinitePlace, LeavesNodeUnchanged) {
  const NonFiniteCase& c = GetParam();
  // Record clears the log, so from here on the log holds only the calls of the place run.
  Record(c.recorded);
  host::TestNode& node = LoneNode("node");
  node.placement = c.placement;
  node.axisScale = c.axisScale;
  node.pivot = {1, 2, 3};
  const NodeTransform placementBefore = node.placement;

  // The run must return true even though the node was left alone.
  EXPECT_TRUE(Run(kPlace, &node));

  for (Method method : {Method::kBeginChange, Method::kPrepareChange, Method::kSetPlacement, Method::kSetPivot,
                        Method::kEndChange}) {
    EXPECT_FALSE(Logged(scene_.log(), method)) << scene_.log().DescribeAll();
  }
  const NodeTransform& placementAfter = node.placement;
  // The bits are compared because the MatrixNaN case keeps a NaN in the matrix, and NaN never
  // compares equal with ==.
  EXPECT_EQ(0, std::memcmp(&placementAfter, &placementBefore, sizeof placementBefore));
  EXPECT_EQ(node.pivot, (Vector3{1, 2, 3}));
  // A fresh operation made without an option reports kPlace only if this run stored it as the
  // default, even though nothing was changed.
  EXPECT_EQ(session_.Create().option(), kPlace) << "the run did not set DefaultOptionCode";
}

// Each instance is named after its case, and PrintTo prints the same name in failure messages.
INSTANTIATE_TEST_SUITE_P(
    Nodes, PivotNonFinitePlace,
    ::testing::Values(
        NonFiniteCase{"UniformScaleZero", {1, 2, 3}, Placement(1, {0, 0, 0}, 0), {1, 1, 1}},
        NonFiniteCase{"AxisScaleXZero", {1, 2, 3}, Placement(1, {0, 0, 0}, 1), {0, 1, 1}},
        NonFiniteCase{"AxisScaleZZeroAtRecordedPoint", {0, 0, 0}, Placement(1, {0, 0, 0}, 1), {1, 1, 0}},
        NonFiniteCase{"RecordedPointInfinite", {kInf, 0, 0}, Placement(1, {0, 0, 0}, 1), {1, 1, 1}},
        NonFiniteCase{"RecordedPointNaN", {0, kNaN, 0}, Placement(1, {0, 0, 0}, 1), {1, 1, 1}},
        NonFiniteCase{"TranslationInfinite", {1, 2, 3}, Placement(1, {0, -kInf, 0}, 1), {1, 1, 1}},
        NonFiniteCase{"MatrixNaN", {1, 2, 3}, Placement(kNaN, {0, 0, 0}, 1), {1, 1, 1}},
        NonFiniteCase{"UniformScaleInfinite", {1, 2, 3}, Placement(1, {0, 0, 0}, kInf), {1, 1, 1}},
        // Finite inputs whose difference overflows single precision.
        NonFiniteCase{"Overflow", {kHuge, 0, 0}, Placement(1, {-kHuge, 0, 0}, 1), {1, 1, 1}}),
    [](const ::testing::TestParamInfo<NonFiniteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvel::pivot_test
