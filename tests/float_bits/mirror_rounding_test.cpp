// The mirror's correction rounds to single precision exactly where it names
// a rounding: q, each u_i, each difference u_i - v_i, each new translation
// component (and each mirrored matrix element, which is exact). The host
// duplicates the source's transform, so a mirrored row has v_i = -u_i and
// every other row v_i = u_i; the cases are worked by hand so that dropping
// one rounding changes a written bit: cancellation to 2^-46 on the rows,
// and a difference that leaves the float range.
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>

#include "host/scene.h"
#include "tests/float_bits/module_runs.h"

namespace orvel::float_bits {
namespace {

constexpr float kOnePlusUlp = 0x1.000002p0f;      // 1 + 2^-23
constexpr float kOnePlusTwoUlps = 0x1.000004p0f;  // 1 + 2^-22
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// 1.5 * 2^127: twice this is beyond the largest float.
constexpr float kThreeQuartersOfRange = 0x1.8p127f;

struct MirrorCase {
  const char* pins;
  OptionCode code;
  float m[9];
  Vector3 t;
  float s;
  Vector3 pivot;
  Vector3 axisScale;
  Vector3 translation;  // what SetTransform receives, worked out by hand
};

const MirrorCase kCases[] = {
    // Row i of m takes q_(i+1) from q_i. q_i = (1 + 2^-23)^2 rounds to
    // 1 + 2^-22 = q_(i+1), so row i of m q is 0 and the translation stays. Unrounded, u_i = 2^-46 and it moves by
    // 2 u_i. One case per axis: only the mirrored row's offset moves it.
    {"q.x", kMirrorX, {1, -1, 0, 0, 1, -1, -1, 0, 1}, {0, 0, 0}, 1,
     {kOnePlusUlp, kOnePlusTwoUlps, 0}, {kOnePlusUlp, 1, 1}, {0, 0, 0}},
    {"q.y", kMirrorY, {1, -1, 0, 0, 1, -1, -1, 0, 1}, {0, 0, 0}, 1,
     {0, kOnePlusUlp, kOnePlusTwoUlps}, {1, kOnePlusUlp, 1}, {0, 0, 0}},
    {"q.z", kMirrorZ, {1, -1, 0, 0, 1, -1, -1, 0, 1}, {0, 0, 0}, 1,
     {kOnePlusTwoUlps, 0, kOnePlusUlp}, {1, 1, kOnePlusUlp}, {0, 0, 0}},
    // u_i = s q_i = (1 + 2^-23)^2 rounds to 1 + 2^-22, as v_i does, so rows
    // the mirror leaves alone move nothing. An unrounded u_i leaves 2^-46.
    {"each u_i, no axis", FourCharCode("SXAW"), {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, kOnePlusUlp,
     {kOnePlusUlp, kOnePlusUlp, kOnePlusUlp}, {1, 1, 1}, {0, 0, 0}},
    {"each u_i, X mirrored", kMirrorX, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, kOnePlusUlp,
     {kOnePlusUlp, kOnePlusUlp, kOnePlusUlp}, {1, 1, 1}, {-0x1.000004p1f, 0, 0}},
    // u_i - v_i = 2 u_i = 3 * 2^127 overflows to infinity as a float, and so
    // does the translation. Left unrounded, t_i - 2 u_i would be the finite
    // -1.5 * 2^127.
    {"difference x", kMirrorX, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {kThreeQuartersOfRange, 0, 0}, 1,
     {kThreeQuartersOfRange, 0, 0}, {1, 1, 1}, {-kInfinity, 0, 0}},
    {"difference y", kMirrorY, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, kThreeQuartersOfRange, 0}, 1,
     {0, kThreeQuartersOfRange, 0}, {1, 1, 1}, {0, -kInfinity, 0}},
    {"difference z", kMirrorZ, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, kThreeQuartersOfRange}, 1,
     {0, 0, kThreeQuartersOfRange}, {1, 1, 1}, {0, 0, -kInfinity}},
};

TEST(MirrorRounding, EveryNamedRoundingShowsInTheWrittenBits) {
  ModuleRuns runs;
  std::string error;
  ASSERT_TRUE(runs.Load(&error)) << error;
  for (const MirrorCase& c : kCases) {
    SCOPED_TRACE(c.pins);
    host::Scene scene;
    host::TestNode& source = scene.Add("source");
    source.transform = host::MakeTransform(c.m, c.t, c.s);
    source.pivot = c.pivot;
    source.axisScale = c.axisScale;
    ASSERT_TRUE(runs.Twinflip(c.code, 0, &source));

    const std::vector<uint32_t> written = WrittenFloats(scene.log());
    ASSERT_EQ(written.size(), 13u) << scene.log().DescribeAll();
    // The mirrored row negated, exactly; the others and the scale as read.
    const int mirrored = c.code == kMirrorX ? 0 : c.code == kMirrorY ? 1
                       : c.code == kMirrorZ ? 2 : -1;
    float matrix[9];
    for (int i = 0; i < 9; ++i) matrix[i] = std::bit_cast<float>(std::bit_cast<uint32_t>(c.m[i]) ^ (i / 3 == mirrored ? 0x80000000u : 0u));
    const float expected[13] = {matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5], matrix[6],
                                matrix[7], matrix[8], c.translation.x, c.translation.y, c.translation.z, c.s};
    float actual[13];
    for (int i = 0; i < 13; ++i) actual[i] = std::bit_cast<float>(written[i]);
    for (int i = 0; i < 13; ++i) {
      EXPECT_EQ(written[i], std::bit_cast<uint32_t>(expected[i]))
          << "element " << i << ": written " << HexFloats(actual, 13) << ", worked out " << HexFloats(expected, 13);
    }
  }
  for (const std::string& fault : runs.Finish()) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace orvel::float_bits
