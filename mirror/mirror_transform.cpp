#include "mirror/mirror_transform.h"

#include "frame/transform_math.h"
#include "mirror/option_codes.h"

namespace orvel::mirror {

namespace {

// Row i of s * (m * q), in double: a product of three floats at most, far
// inside the double range, so the x87 at 53 bits computes what SSE2 does.
double ScaledRow(const NodeTransform& transform, int row, const Vector3& q) {
  return static_cast<double>(transform.s) * MatrixDot(transform.m, 3 * row, 1, q);
}

}  // namespace

Vector3 MirrorFactors(OptionCode code) {
  Vector3 factors{1.0f, 1.0f, 1.0f};
  if (code == kMirrorX) {
    factors.x = -1.0f;
  } else if (code == kMirrorY) {
    factors.y = -1.0f;
  } else if (code == kMirrorZ) {
    factors.z = -1.0f;
  }
  return factors;
}

void MirrorRows(NodeTransform& transform, const Vector3& factors) {
  const float byRow[3] = {factors.x, factors.y, factors.z};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      float& element = transform.m[3 * row + column];
      element = RoundToFloat(static_cast<double>(element) * byRow[row]);
    }
  }
}

void CorrectTranslationByPivot(NodeTransform& mirrored, const NodeTransform& source, const Vector3& axisScale,
                               const Vector3& pivot) {
  const Vector3 q = AxisScaled(pivot, axisScale);
  float* t[3] = {&mirrored.t.x, &mirrored.t.y, &mirrored.t.z};
  for (int i = 0; i < 3; ++i) {
    // v is rounded exactly as u is, so that rows the mirror left alone give
    // u == v and move nothing, to the last bit.
    const float u = RoundToFloat(ScaledRow(source, i, q));
    const float v = RoundToFloat(ScaledRow(mirrored, i, q));
    const float difference = RoundToFloat(static_cast<double>(u) - v);
    *t[i] = RoundToFloat(static_cast<double>(*t[i]) - difference);
  }
}

}  // namespace orvel::mirror
