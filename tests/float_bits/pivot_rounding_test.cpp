// The pivot operation rounds to single precision exactly where its steps
// name a rounding, and nowhere else. Each case is worked by hand so that
// dropping or moving one of those roundings changes a written bit: values
// one ulp or half an ulp off 1 and 2, cancellation down to a few low bits,
// and a quotient that lands exactly on a midpoint between two floats. Every
// case is the same on all three axes, so each coordinate's rounding counts.
#include <gtest/gtest.h>

#include <string>

#include "host/same_bits.h"
#include "host/scene.h"
#include "tests/float_bits/module_runs.h"

namespace orvel::float_bits {
namespace {

constexpr float kOnePlusUlp = 0x1.000002p0f;      // 1 + 2^-23
constexpr float kOnePlusTwoUlps = 0x1.000004p0f;  // 1 + 2^-22
constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

Vector3 All(float value) { return {value, value, value}; }

struct Node {
  float m[9];
  Vector3 t;
  float s;
  Vector3 axisScale;
};

struct PivotCase {
  const char* pins;
  // Memorized: the pivot of a node whose placement and axis scale are these.
  Node source;
  Vector3 pivot;
  // Placed: a node with this placement and axis scale, whose list holds the
  // neighbour (identity frame, axis scale 1, this box) or nothing.
  Node target;
  bool listsNeighbour;
  NodeTransform neighbourFrame;
  BoundingBox neighbourBox;
  // What SetPlacement's translation and SetPivot receive.
  Vector3 translation;
  Vector3 newPivot;
};

NodeTransform Transform(const float (&m)[9], Vector3 t, float s) { return host::MakeTransform(m, t, s); }
NodeTransform Moved(Vector3 t) { return Transform(kIdentity, t, 1); }

const PivotCase kCases[] = {
    // q = p*a = (1 + 2^-23)^2 = 1 + 2^-22 + 2^-46 rounds to 1 + 2^-22, which
    // the translation cancels to 0. Unrounded, 2^-46 would be recorded.
    {"TransformPoint: each product of q",
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(-kOnePlusTwoUlps), 1, All(kOnePlusUlp)}, All(kOnePlusUlp),
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(0), 1, All(1)}, false, {}, {},
     All(0), All(0)},
    // (m q) s = (1 + 2^-23)^2 stays unrounded until the translation takes
    // 1 + 2^-22 off: 2^-46 is recorded. Rounded before the translation, 0.
    {"TransformPoint: each output coordinate, rounded once after the translation",
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(-kOnePlusTwoUlps), kOnePlusUlp, All(1)}, All(kOnePlusUlp),
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(0), 1, All(1)}, false, {}, {},
     All(0x1p-46f), All(0x1p-46f)},
    // 1 + 2^-30 is recorded as 1; the target's translation 1 cancels it, so
    // d and the new pivot are 0. A recorded point kept wider gives 2^-30.
    {"TransformPoint: each output coordinate, the recorded point a float",
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(0x1p-30f), 1, All(1)}, All(1),
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(1), 1, All(1)}, false, {}, {},
     All(1), All(0)},
    // The neighbour's corners -1 + 2^-30 and 1 + 2^-30 map to -1 and 1, so
    // the centre is 0. Corners kept wider would centre at 2^-30.
    {"TransformPoint: each output coordinate, the box corners floats",
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(0), 1, All(1)}, All(0),
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(0), 1, All(1)}, true, Moved(All(0x1p-30f)), {-1, -1, -1, 1, 1, 1},
     All(0), All(0)},
    // (2^-24 + 1)/2 = 0.5 + 2^-25 is a tie and rounds to 0.5, so u = 3 c =
    // 1.5. Unrounded, 3 c = 1.5 + 0.75 ulp would round u up to 1.5 + 2^-23.
    {"box centre: each coordinate",
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(0), 1, All(1)}, All(0),
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(0), 1, All(3)}, true, Moved(All(0)), {0x1p-24f, 0x1p-24f, 0x1p-24f, 1, 1, 1},
     All(-1.5f), All(0)},
    // (lo + hi)/2 of -1 and 2^-24 is -0.5 + 2^-25, a float. As
    // lo + (hi - lo)/2 in floats, hi - lo = 1 + 2^-24 rounds to 1 first and
    // the centre becomes -0.5.
    {"box centre: the sum of the bounds halved",
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(0), 1, All(1)}, All(0),
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(0), 1, All(1)}, true, Moved(All(0)), {-1, -1, -1, 0x1p-24f, 0x1p-24f, 0x1p-24f},
     All(0x1.fffffep-2f), All(0)},
    // R - t = 2 - 2^-24 lies halfway between 2 - 2^-23 and 2 and rounds to
    // 2, so the new pivot is 2/3. Unrounded, (2 - 2^-24)/3 rounds lower.
    {"place step: each d",
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(0), 1, All(1)}, All(2),
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(0x1p-24f), 1, All(3)}, false, {}, {},
     All(2), All(0x1.555556p-1f)},
    // (R - t)/49 is exactly 2 - 3*2^-24, a midpoint, and rounds to even,
    // 2 - 2^-22. Times the double nearest 1/49 it falls just below and
    // rounds to 2 - 3*2^-23.
    {"place step: d divides by s",
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(0), 1, All(1)}, All(0x1.87fffcp6f),
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(-0x1.6p-21f), 49, All(1)}, false, {}, {},
     All(0x1.87fffcp6f), All(0x1.fffffcp0f)},
    // Each column of m sums d.x + d.y = 98 - 3*49*2^-24 exactly, which over
    // a = 49 is the same midpoint. Multiplying by the reciprocal of a, or
    // rounding the column's sum before dividing, gives 2 - 3*2^-23.
    {"place step: each new pivot coordinate divides the unrounded sum by a",
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(0), 1, All(1)}, {0x1.87fffcp6f, 0x1.6p-21f, 0},
     {{1, 1, 1, 1, 1, 1, 0, 0, 0}, All(0), 1, All(49)}, false, {}, {},
     {0x1.87fffcp6f, 0x1.6p-21f, 0}, All(0x1.fffffcp0f)},
    // c = 1; s a = (1 + 2^-23)(1 - 2^-24) = 1 + 2^-24 - 2^-47 rounds to
    // u = 1, which R = 1 cancels exactly. An unrounded u leaves
    // -(2^-24 - 2^-47) in the translation.
    {"place step: each u, and t' from the rounded u",
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(0), 1, All(1)}, All(1),
     {{1, 0, 0, 0, 1, 0, 0, 0, 1}, All(0), kOnePlusUlp, All(0x1.fffffep-1f)}, true, Moved(All(0)), {1, 1, 1, 1, 1, 1},
     All(0), All(0x1.fffffep-1f)},
};

std::string Bits(const Vector3& v) {
  const float values[3] = {v.x, v.y, v.z};
  return HexFloats(values, 3);
}

using host::SameBits;

TEST(PivotRounding, EveryNamedRoundingShowsInTheWrittenBits) {
  ModuleRuns runs;
  std::string error;
  ASSERT_TRUE(runs.Load(&error)) << error;
  for (const PivotCase& c : kCases) {
    SCOPED_TRACE(c.pins);
    host::Scene scene;
    host::TestNode& source = scene.Add("source");
    source.placement = Transform(c.source.m, c.source.t, c.source.s);
    source.axisScale = c.source.axisScale;
    source.pivot = c.pivot;
    host::TestNode& target = scene.Add("target");
    target.placement = Transform(c.target.m, c.target.t, c.target.s);
    target.axisScale = c.target.axisScale;
    if (c.listsNeighbour) {
      host::TestNode& neighbour = scene.Add("neighbour");
      neighbour.frameTransform = c.neighbourFrame;
      neighbour.box = c.neighbourBox;
      scene.ListNode(target, neighbour);
    }
    ASSERT_TRUE(runs.Pinmark(kMemorize, &source));
    ASSERT_TRUE(runs.Pinmark(kPlace, &target));

    const NodeTransform* placed = nullptr;
    const Vector3* pivot = nullptr;
    for (const host::Call& call : scene.log().calls()) {
      if (call.method == host::Method::kSetPlacement) placed = &scene.log().value(call).transform;
      if (call.method == host::Method::kSetPivot) pivot = &scene.log().value(call).vector;
    }
    ASSERT_TRUE(placed != nullptr && pivot != nullptr) << scene.log().DescribeAll();
    EXPECT_TRUE(SameBits(placed->t, c.translation))
        << "translation " << Bits(placed->t) << ", worked out " << Bits(c.translation);
    EXPECT_TRUE(SameBits(*pivot, c.newPivot)) << "pivot " << Bits(*pivot) << ", worked out " << Bits(c.newPivot);
  }
  for (const std::string& fault : runs.Finish()) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace orvel::float_bits
