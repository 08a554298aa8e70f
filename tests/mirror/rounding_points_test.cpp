// The translation correction on inputs chosen so that the result hangs on
// where it rounds: the scaled pivot q, each u and v, and each difference
// u - v are floats, and the new translation is t - (u - v). The host may
// give the copy a transform other than the source's, and then u and v no
// longer cancel; the cases here use that, on the Y row (which "SXAX" leaves
// unmirrored). Every product and sum within one formula is exact, so the
// named roundings are the only ones, and a change that skips one of them, or
// rounds elsewhere, moves a bit of the translation the copy is given.
//
// The expected values are worked by hand; each case says how.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/mirror/twinflip_fixture.h"

namespace orvel::mirror_test {
namespace {

using host::TestNode;

constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct CorrectionCase {
  const char* name;
  float sourceScale;
  float copyScale;
  Vector3 copyTranslation;
  Vector3 pivot;
  Vector3 axisScale;
  Vector3 expectedTranslation;
};

constexpr float kStep = 0x1p-12f;

// clang-format off
const CorrectionCase kCases[] = {
    // u = (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24 rounds (to even) to 1 + 2^-11;
    // v = 1 + 2^-12; u - v = 2^-12. Unrounded u would give 2^-12 + 2^-24.
    {"u rounded", 1 + kStep, 1, {0, 0, 0}, {0, 1 + kStep, 0}, {1, 1, 1}, {0, -kStep, 0}},
    // The same with the roles of source and copy exchanged.
    {"v rounded", 1, 1 + kStep, {0, 0, 0}, {0, 1 + kStep, 0}, {1, 1, 1}, {0, kStep, 0}},
    // u = 1 + 2^-23, v = 2^-25: u - v = 1 + 3 * 2^-25 rounds up to 1 + 2^-23,
    // which t = 1 + 2^-23 cancels exactly. Subtracting the unrounded
    // difference would leave 2^-25.
    {"difference rounded before it is subtracted", 1 + 0x1p-23f, 0x1p-25f, {0, 1 + 0x1p-23f, 0}, {0, 1, 0}, {1, 1, 1},
     {0, 0, 0}},
    // q = (1 + 2^-12)^2 rounds to 1 + 2^-11; u = q, v = 3q = 3 + 3 * 2^-11
    // exactly; t - (u - v) = -2 + 2 + 2^-10. An unrounded q makes v round up
    // by 2^-22, and the translation 2^-10 + 2^-22.
    {"scaled pivot q rounded", 1, 3, {0, -2, 0}, {0, 1 + kStep, 0}, {1, 1 + kStep, 1}, {0, 0x1p-10f, 0}},
    // A correction far below any tolerance still moves the copy: u = 2^-30
    // and v = -2^-30 on the mirrored X row.
    {"tiny correction applied", 1, 1, {0, 0, 0}, {0x1p-30f, 0, 0}, {1, 1, 1}, {-0x1p-29f, 0, 0}},
};
// clang-format on

using MirrorRoundingPoints = TwinflipTest;

TEST_F(MirrorRoundingPoints, CorrectionOnWorkedCases) {
  for (const CorrectionCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TestNode& node = scene_.Add(c.name);
    node.transform = host::MakeTransform(kIdentity, {0, 0, 0}, c.sourceScale);
    node.copyTransform = host::MakeTransform(kIdentity, c.copyTranslation, c.copyScale);
    node.pivot = c.pivot;
    node.axisScale = c.axisScale;
    Write(object_, kMirrorX, 0);

    ASSERT_TRUE(Run(&node));
    const TestNode* copy = CopyBeside(node);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform.t.x, c.expectedTranslation.x);
    EXPECT_EQ(copy->transform.t.y, c.expectedTranslation.y);
    EXPECT_EQ(copy->transform.t.z, c.expectedTranslation.z);
    EXPECT_EQ(copy->transform.s, c.copyScale) << "the copy's own scale is written back";
  }
}

// Codes one letter away from the three, in each of the four places, name no
// axis: the copy keeps the matrix Duplicate gave it.
TEST_F(MirrorRoundingPoints, CodesAreComparedOnAllFourLetters) {
  const char nearCodes[][5] = {"TXAX", "SYAX", "SXBX", "SXAW", "TXAY", "SYAY", "SXBY",
                               "TXAZ", "SYAZ", "SXBZ", "SXA[", "SXAA"};
  for (const auto& letters : nearCodes) {
    SCOPED_TRACE(letters);
    TestNode& node = scene_.Add(letters);
    node.transform = host::MakeTransform(kIdentity, {1, 2, 3}, 1);
    node.pivot = {1, 1, 1};
    Write(object_, FourCharCode(letters), 0);

    ASSERT_TRUE(Run(&node));
    const TestNode* copy = CopyBeside(node);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(&copy->transform, &node.transform, sizeof(NodeTransform)), 0);
  }
}

}  // namespace
}  // namespace orvel::mirror_test
