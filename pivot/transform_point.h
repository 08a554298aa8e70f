// The module's mapping of a node's point through a transform.
//
// With the transform (m, t, s) and the axis scale a, the point p maps to
// s * (m * q) + t with q = (p.x*a.x, p.y*a.y, p.z*a.z): the axis scale works
// on the point before the matrix, the uniform scale after it, the
// translation last. m is stored by rows; row i yields coordinate i.
#pragma once

#include "frame/host_interfaces.h"

namespace orvel::pivot {

// m[first]*v.x + m[first+step]*v.y + m[first+2*step]*v.z, carried in double:
// row i of m times v for (3i, 1), column j for (j, 3). Each product of two
// floats is exact in double.
inline double MatrixDot(const float* m, int first, int step, const Vector3& v) {
  return static_cast<double>(m[first]) * v.x + static_cast<double>(m[first + step]) * v.y +
         static_cast<double>(m[first + 2 * step]) * v.z;
}

// Writes the mapped point to `out` and returns it; `out` may be `point`.
// Each product of q and each output coordinate is rounded to single
// precision.
Vector3& TransformPoint(Vector3& out, const Vector3& point, const NodeTransform& transform,
                        const Vector3& axisScale);

}  // namespace orvel::pivot
