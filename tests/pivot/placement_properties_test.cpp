// Memorize on one random node, place on another: the new pivot is the point
// the node's old placement maps onto the recorded point, and with axis
// scale 1 the new placement carries the reference point onto it. Both are
// checked in double precision against the mapping's definition, within a few
// single-precision ulps of the magnitudes involved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "tests/common/point_mapping.h"
#include "tests/common/random_rotation.h"
#include "tests/pivot/pinmark_session.h"

namespace orvel::pivot_test {
namespace {

using host::Method;

constexpr uint64_t kDefaultSeed = 0x9E3779B97F4A7C15ull;
constexpr int kCases = 1000;
// Float rounding of each step plus a matrix that is orthonormal only to
// within float rounding.
constexpr double kToleranceUlps = 8.0;

// ORVEL_PIVOT_SEED replays another sequence of cases.
uint64_t Seed() {
  const char* chosen = std::getenv("ORVEL_PIVOT_SEED");
  return chosen != nullptr && *chosen != '\0' ? std::strtoull(chosen, nullptr, 0) : kDefaultSeed;
}

using test::MapPoint;
using test::Point;
using test::PointOf;

double MaxAbs(const Point& p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); }
double Distance(const Point& a, const Point& b) {
  return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

// One single-precision ulp at `magnitude`.
double UlpAt(double magnitude) {
  const float f = static_cast<float>(std::max(magnitude, 1e-30));
  return static_cast<double>(std::nextafter(f, INFINITY)) - static_cast<double>(f);
}

class Random {
 public:
  explicit Random(uint64_t seed) : engine_(seed) {}

  float Uniform(double lo, double hi) { return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(engine_)); }
  int Integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }

  // A rotation from a random unit quaternion, now and then mirrored; its
  // float entries are orthonormal to within rounding.
  void Orthonormal(float (&m)[9]) {
    test::RandomRotation(engine_, m);
    const float sign = Integer(0, 3) == 0 ? -1.0f : 1.0f;
    for (float& element : m) element *= sign;
  }

  NodeTransform Placement(double reach) {
    NodeTransform t{};
    Orthonormal(t.m);
    t.t = {Uniform(-reach, reach), Uniform(-reach, reach), Uniform(-reach, reach)};
    t.s = Uniform(0.5, 2.0);
    return t;
  }

  // Each component in 0.25..4 in size, of either sign.
  Vector3 AxisScale() {
    auto one = [this] { return (Integer(0, 1) == 0 ? -1.0f : 1.0f) * std::exp2(Uniform(-2.0, 2.0)); };
    const float x = one(), y = one(), z = one();
    return {x, y, z};
  }

  BoundingBox Box() {
    BoundingBox b;
    b.x0 = Uniform(-5, 5), b.y0 = Uniform(-5, 5), b.z0 = Uniform(-5, 5);
    b.x1 = Uniform(-5, 5), b.y1 = Uniform(-5, 5), b.z1 = Uniform(-5, 5);
    return b;
  }

  Vector3 Position(double reach) { return {Uniform(-reach, reach), Uniform(-reach, reach), Uniform(-reach, reach)}; }

 private:
  std::mt19937_64 engine_;
};

// Gives `owner` a list of 1 to 6 entries, one of them itself, the others new
// nodes with random frames, axis scales and boxes.
void ListRandomNodes(Random& random, host::Scene& scene, host::TestNode& owner) {
  owner.frameTransform = random.Placement(50);
  owner.box = random.Box();
  const int entries = random.Integer(1, 6);
  const int ownPosition = random.Integer(0, entries - 1);
  for (int i = 0; i < entries; ++i) {
    if (i == ownPosition) {
      scene.ListNode(owner, owner);
      continue;
    }
    host::TestNode& listed = scene.Add("listed" + std::to_string(i));
    listed.frameTransform = random.Placement(50);
    listed.axisScale = random.AxisScale();
    listed.box = random.Box();
    scene.ListNode(owner, listed);
  }
}

// The centre of the box around every listed node's mapped box, or the origin
// when the node lists no other; and the largest magnitude among the corners.
Point ReferencePointOf(const host::TestNode& owner, double* extent) {
  Point lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
  bool other = false;
  *extent = 0;
  for (const NodeListEntry& entry : owner.nodeList()) {
    const auto* listed = static_cast<const host::TestNode*>(static_cast<SceneNode*>(entry.node));
    other = other || listed != &owner;
    const BoundingBox& b = listed->box;
    for (int k = 0; k < 8; ++k) {
      const Point corner{(k & 1) ? b.x1 : b.x0, (k & 2) ? b.y1 : b.y0, (k & 4) ? b.z1 : b.z0};
      const Point w = MapPoint(listed->frameTransform, listed->axisScale, corner);
      lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
      hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
      *extent = std::max(*extent, MaxAbs(w));
    }
  }
  if (!other) return {0, 0, 0};
  return {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
}

using PivotPlacementProperties = PinmarkTest;

TEST_F(PivotPlacementProperties, PivotMapsOntoRecordedPointAndReferencePointLandsThere) {
  const uint64_t seed = Seed();
  Random random(seed);
  Operation memorize = session_.Create(kMemorize);
  Operation place = session_.Create(kPlace);
  double worstPivot = 0, worstReference = 0;

  for (int index = 0; index < kCases; ++index) {
    std::ostringstream where;
    where << "seed " << seed << " (ORVEL_PIVOT_SEED), case " << index;
    SCOPED_TRACE(where.str());
    host::Scene scene;
    host::TestNode& source = scene.Add("source");
    source.placement = random.Placement(100);
    source.axisScale = random.AxisScale();
    source.pivot = random.Position(10);
    ListRandomNodes(random, scene, source);
    host::TestNode& target = scene.Add("target");
    target.placement = random.Placement(100);
    // Every other case has axis scale 1, where the reference point lands too.
    const bool unitAxisScale = index % 2 == 0;
    target.axisScale = unitAxisScale ? Vector3{1, 1, 1} : random.AxisScale();
    ListRandomNodes(random, scene, target);
    const NodeTransform before = target.placement;

    ASSERT_TRUE(Run(memorize, &source));
    ASSERT_TRUE(Run(place, &target));
    const host::SetValue* placed = LastSetValue(scene.log(), Method::kSetPlacement);
    const host::SetValue* pivoted = LastSetValue(scene.log(), Method::kSetPivot);
    ASSERT_TRUE(placed != nullptr && pivoted != nullptr) << scene.log().DescribeAll();
    const NodeTransform& after = placed->transform;

    const Point recorded = MapPoint(source.placement, source.axisScale, PointOf(source.pivot));
    const Point sourceShift = {recorded.x - source.placement->t.x, recorded.y - source.placement->t.y,
                               recorded.z - source.placement->t.z};
    const double pivotScale = std::max(
        {MaxAbs(recorded), MaxAbs(sourceShift), MaxAbs(PointOf(source.placement->t)), MaxAbs(PointOf(before.t))});
    const double pivotUlps =
        Distance(MapPoint(before, target.axisScale, PointOf(pivoted->vector)), recorded) / UlpAt(pivotScale);
    worstPivot = std::max(worstPivot, pivotUlps);
    EXPECT_LE(pivotUlps, kToleranceUlps) << "the old placement maps the new pivot "
                                         << pivotUlps << " ulps off the recorded point";
    EXPECT_EQ(0, std::memcmp(after.m, before.m, sizeof before.m)) << "matrix changed";
    EXPECT_EQ(after.s, before.s) << "uniform scale changed";

    if (unitAxisScale) {
      double extent = 0;
      const Point reference = ReferencePointOf(target, &extent);
      const double referenceScale =
          std::max({MaxAbs(recorded), MaxAbs(PointOf(after.t)), after.s * extent, pivotScale});
      const double referenceUlps =
          Distance(MapPoint(after, target.axisScale, reference), recorded) / UlpAt(referenceScale);
      worstReference = std::max(worstReference, referenceUlps);
      EXPECT_LE(referenceUlps, kToleranceUlps) << "the new placement maps the reference point "
                                               << referenceUlps << " ulps off the recorded point";
    }
    for (const std::string& fault : scene.faults()) ADD_FAILURE() << "scene: " << fault;
    if (HasFailure()) break;
  }
  RecordProperty("worst_pivot_ulps", std::to_string(worstPivot));
  RecordProperty("worst_reference_ulps", std::to_string(worstReference));
  std::printf("worst: pivot %.2f ulps, reference point %.2f ulps over %d cases\n", worstPivot, worstReference, kCases);
}

}  // namespace
}  // namespace orvel::pivot_test
