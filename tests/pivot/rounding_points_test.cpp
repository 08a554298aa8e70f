// The place step on inputs chosen so that every result hangs on where the
// operation rounds. Within each formula the inputs keep every sum and product
// exact (matrices of 0 and 1, scales that only shift, values a few bits
// long), so the only roundings are the named ones: the scaled point q of
// TransformPoint, d, the new pivot, u, the new translation and the centre of
// the combined box. A change that rounds one of them at another place, or
// not at all, moves a bit that SetPivot or SetPlacement hands the host.
//
// The expected values are worked by hand; each case says how.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "host/same_bits.h"
#include "tests/pivot/pinmark_session.h"

namespace orvel::pivot_test {
namespace {

using host::Method;

constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr Vector3 kOnes = {1, 1, 1};

Vector3 Splat(float value) { return Vector3{value, value, value}; }

// A box of the node list: a node mapped by the identity with this box.
struct ListedBox {
  Vector3 lo;
  Vector3 hi;
};

struct RoundingCase {
  const char* name;
  // Memorize: the pivot of a node with matrix identity and uniform scale 1.
  Vector3 pivot;
  Vector3 memorizeTranslation;
  Vector3 memorizeAxisScale;
  // Place: the target's placement (matrix identity) and axis scale, and the
  // box of a second listed node, if any (the target's own box is then the
  // point lo, so that the pair gives the centre of the listed box whatever
  // the target's axis scale).
  Vector3 placeTranslation;
  float placeScale;
  Vector3 placeAxisScale;
  std::optional<ListedBox> listed;
  // What the host must receive.
  Vector3 expectedTranslation;
  Vector3 expectedPivot;
};

// Signed zeros are compared as bits: the comparisons that combine the boxes
// are strict, and only the sign of a zero shows that they are.
using host::SameBits;

// clang-format off
const RoundingCase kCases[] = {
    // q = (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24 rounds (to even) to 1 + 2^-11;
    // + t = -1 leaves R = 2^-11 exactly. Unrounded q would leave 2^-11 + 2^-24.
    // Placed on the identity, the new pivot and translation are R itself.
    {"scaled point q of the memorized pivot rounded",
     Splat(1 + 0x1p-12f), Splat(-1), Splat(1 + 0x1p-12f),
     Splat(0), 1, kOnes, std::nullopt,
     Splat(0x1p-11f), Splat(0x1p-11f)},
    // R = 5, s = 3, a = 3: d = 5/3 rounds to 0x1.aaaaaap+0, and d/3 to
    // 0x1.1c71c6p-1. Unrounded d gives 0x1.1c71c8p-1 (5/9 rounded once);
    // d = 5 * (1/3) gives 0x1.aaaaacp+0 and the pivot 0x1.1c71c8p-1;
    // d/a done as d * (1/3) also gives 0x1.1c71c8p-1.
    {"d and the new pivot are quotients, each rounded",
     Splat(5), Splat(0), kOnes,
     Splat(0), 3, Splat(3), std::nullopt,
     Splat(5), Splat(0x1.1c71c6p-1f)},
    // The box (0 .. 2 + 2^-11) centres at c = 1 + 2^-12. u = c * s * a with
    // s = 1 + 2^-12, a = 2: c * s = 1 + 2^-11 + 2^-24 rounds to 1 + 2^-11,
    // doubled exactly; t' = R - u = 2 - (2 + 2^-10) = -2^-10. Unrounded u
    // gives -2^-10 - 2^-23. d = 2 / (1 + 2^-12) rounds to 0x1.ffe002p+0 and
    // the pivot is half of it.
    {"u rounded before it is taken from R",
     Splat(2), Splat(0), kOnes,
     Splat(0), 1 + 0x1p-12f, Splat(2), ListedBox{Splat(0), Splat(2 + 0x1p-11f)},
     Splat(-0x1p-10f), Splat(0x1.ffe002p-1f)},
    // lo = 1, hi = 2^24 + 2: lo + hi = 2^24 + 3 rounds (to even) to 2^24 + 4,
    // whose half is 8388610 (halving 2^24 + 3 and rounding once agrees).
    // lo + (hi - lo)/2 would give 8388609. R = 0, so t' = -c.
    {"centre of the combined box is (lo + hi) / 2",
     Splat(0), Splat(0), kOnes,
     Splat(0), 1, kOnes, ListedBox{Splat(1), Splat(16777218)},
     Splat(-8388610), Splat(0)},
    // A scale far below any tolerance is still a scale: d = 1 / 2^-100.
    {"a tiny uniform scale is divided by, not skipped",
     Splat(1), Splat(0), kOnes,
     Splat(0), 0x1p-100f, kOnes, std::nullopt,
     Splat(1), Splat(0x1p100f)},
};
// clang-format on

class PivotRoundingPoints : public PinmarkTest {
 protected:
  void Memorize(const Vector3& pivot, const Vector3& translation, const Vector3& axisScale) {
    host::TestNode& source = LoneNode("source");
    source.placement = host::MakeTransform(kIdentity, translation, 1);
    source.axisScale = axisScale;
    source.pivot = pivot;
    ASSERT_TRUE(Run(kMemorize, &source));
  }

  // A place target whose list holds itself and, with `listed`, a neighbour;
  // both are mapped by a frame with translation `frameTranslation`.
  host::TestNode& Target(const std::optional<ListedBox>& listed, const Vector3& frameTranslation) {
    host::TestNode& target = scene_.Add("target");
    scene_.ListNode(target, target);
    if (listed) {
      const Vector3& lo = listed->lo;
      target.box = {lo.x, lo.y, lo.z, lo.x, lo.y, lo.z};
      target.frameTransform = host::MakeTransform(kIdentity, frameTranslation, 1);
      host::TestNode& neighbour = scene_.Add("neighbour");
      neighbour.box = {lo.x, lo.y, lo.z, listed->hi.x, listed->hi.y, listed->hi.z};
      neighbour.frameTransform = target.frameTransform;
      scene_.ListNode(target, neighbour);
    }
    return target;
  }

  void ExpectPlaced(const Vector3& translation, const Vector3& pivot) {
    const host::SetValue* placed = LastSetValue(scene_.log(), Method::kSetPlacement);
    const host::SetValue* pivoted = LastSetValue(scene_.log(), Method::kSetPivot);
    ASSERT_NE(placed, nullptr) << scene_.log().DescribeAll();
    ASSERT_NE(pivoted, nullptr) << scene_.log().DescribeAll();
    EXPECT_TRUE(SameBits(placed->transform.t, translation))
        << ::testing::PrintToString(placed->transform.t) << " instead of " << ::testing::PrintToString(translation);
    EXPECT_TRUE(SameBits(pivoted->vector, pivot))
        << ::testing::PrintToString(pivoted->vector) << " instead of " << ::testing::PrintToString(pivot);
  }
};

TEST_F(PivotRoundingPoints, WorkedCases) {
  for (const RoundingCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Memorize(c.pivot, c.memorizeTranslation, c.memorizeAxisScale);
    host::TestNode& target = Target(c.listed, Splat(0));
    target.placement = host::MakeTransform(kIdentity, c.placeTranslation, c.placeScale);
    target.axisScale = c.placeAxisScale;
    scene_.log().Clear();
    ASSERT_TRUE(Run(kPlace, &target));
    ExpectPlaced(c.expectedTranslation, c.expectedPivot);
  }
}

// Every corner of both boxes is a zero, the first one (the target's point
// box) -0 on every axis and later ones +0: strict comparisons keep lo = hi = -0, so c = -0 and, with
// R = -0, t' = -0 - (-0) = +0. Replacing on equality would make c = +0 and
// t' = -0. The frame translation -0 keeps the signs of the mapped corners.
TEST_F(PivotRoundingPoints, EqualCornersReplaceNothing) {
  Memorize(Splat(-0.0f), Splat(-0.0f), kOnes);
  host::TestNode& target = Target(ListedBox{Splat(-0.0f), Splat(0.0f)}, Splat(-0.0f));
  target.placement = host::IdentityTransform();
  scene_.log().Clear();
  ASSERT_TRUE(Run(kPlace, &target));
  // d = -0 - 0 = -0, so the pivot is -0 too.
  ExpectPlaced(Splat(0.0f), Splat(-0.0f));
}

// A memorize run records what it maps, also when that is not finite; the
// point recorded before is gone, and a place run then leaves its node alone.
TEST_F(PivotRoundingPoints, MemorizeReplacesPointEvenWithNonFiniteOne) {
  Memorize(Splat(1), Splat(0), kOnes);
  Memorize(Vector3{std::numeric_limits<float>::quiet_NaN(), 0, 0}, Splat(0), kOnes);
  host::TestNode& target = Target(std::nullopt, Splat(0));
  target.placement = host::IdentityTransform();
  scene_.log().Clear();
  ASSERT_TRUE(Run(kPlace, &target));
  EXPECT_FALSE(Logged(scene_.log(), Method::kSetPlacement)) << scene_.log().DescribeAll();
  EXPECT_FALSE(Logged(scene_.log(), Method::kBeginChange)) << scene_.log().DescribeAll();
}

// Codes one letter away from "HMEM" and "HLPA", in each of the four places,
// are no variant: they neither record a point nor place one.
TEST_F(PivotRoundingPoints, CodesAreComparedOnAllFourLetters) {
  const char nearMemorize[][5] = {"XMEM", "HXEM", "HMXM", "HMEX"};
  const char nearPlace[][5] = {"XLPA", "HXPA", "HLXA", "HLPX"};
  host::TestNode& target = Target(std::nullopt, Splat(0));
  target.placement = host::IdentityTransform();
  for (const auto& letters : nearMemorize) {
    SCOPED_TRACE(letters);
    host::TestNode& source = LoneNode(letters);
    source.pivot = {1, 2, 3};
    ASSERT_TRUE(Run(FourCharCode(letters), &source));
    scene_.log().Clear();
    ASSERT_TRUE(Run(kPlace, &target));
    EXPECT_FALSE(Logged(scene_.log(), Method::kSetPivot)) << "a point was recorded";
  }

  Memorize(Vector3{1, 2, 3}, Splat(0), kOnes);
  for (const auto& letters : nearPlace) {
    SCOPED_TRACE(letters);
    scene_.log().Clear();
    ASSERT_TRUE(Run(FourCharCode(letters), &target));
    EXPECT_FALSE(Logged(scene_.log(), Method::kSetPlacement)) << "the node was placed";
  }
}

}  // namespace
}  // namespace orvel::pivot_test
