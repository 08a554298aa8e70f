#include "pivot/transform_point.h"

#include "frame/transform_math.h"

namespace orvel::pivot {

// Each coordinate is one formula, carried in double and rounded once. The
// product of two floats is exact in double, so q's rounding is that of a
// float product. The largest intermediate, a float to the fourth power, and
// the smallest non-zero one stay far inside the double range, which keeps
// the x87 at 53 bits equal to SSE2.
Vector3& TransformPoint(Vector3& out, const Vector3& point, const NodeTransform& transform,
                        const Vector3& axisScale) {
  const Vector3 q = AxisScaled(point, axisScale);
  const double s = transform.s;
  const float x = RoundToFloat(MatrixDot(transform.m, 0, 1, q) * s + transform.t.x);
  const float y = RoundToFloat(MatrixDot(transform.m, 3, 1, q) * s + transform.t.y);
  const float z = RoundToFloat(MatrixDot(transform.m, 6, 1, q) * s + transform.t.z);
  out.x = x;
  out.y = y;
  out.z = z;
  return out;
}

}  // namespace orvel::pivot
