#include "pivot/place_step.h"

#include <cmath>

#include "frame/transform_math.h"

namespace orvel::pivot {

namespace {

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void PlaceOnRecordedPoint(SceneNode* node, const Vector3& recorded, const NodeTransform& placement,
                          const Vector3& axisScale, const Vector3& reference) {
  const float* m = placement.m;
  const double s = placement.s;
  const Vector3& a = axisScale;
  const Vector3& c = reference;

  // Each named value is one formula, carried in double and rounded once to
  // float. The widest intermediate is a product of four floats, or a
  // difference of two floats divided by one; both stay far inside the double
  // range, so the x87 at 53 bits computes what SSE2 does.
  const Vector3 d{RoundToFloat((static_cast<double>(recorded.x) - placement.t.x) / s),
                  RoundToFloat((static_cast<double>(recorded.y) - placement.t.y) / s),
                  RoundToFloat((static_cast<double>(recorded.z) - placement.t.z) / s)};

  // Column j of m, the transpose's row j.
  const Vector3 pivot{RoundToFloat(MatrixDot(m, 0, 3, d) / a.x), RoundToFloat(MatrixDot(m, 1, 3, d) / a.y),
                      RoundToFloat(MatrixDot(m, 2, 3, d) / a.z)};

  const float ux = RoundToFloat(MatrixDot(m, 0, 1, c) * s * a.x);
  const float uy = RoundToFloat(MatrixDot(m, 3, 1, c) * s * a.y);
  const float uz = RoundToFloat(MatrixDot(m, 6, 1, c) * s * a.z);

  NodeTransform moved = placement;
  moved.t.x = RoundToFloat(static_cast<double>(recorded.x) - ux);
  moved.t.y = RoundToFloat(static_cast<double>(recorded.y) - uy);
  moved.t.z = RoundToFloat(static_cast<double>(recorded.z) - uz);

  if (!IsFinite(pivot) || !IsFinite(moved.t)) return;

  node->BeginChange();
  node->PrepareChange();
  node->SetPlacement(&moved, 0);
  node->SetPivot(&pivot);
  node->EndChange();
}

}  // namespace orvel::pivot
