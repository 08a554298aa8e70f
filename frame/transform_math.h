// The pieces of the NodeTransform point mapping that both operations form,
// carried and rounded as the operations name them (see float_rounding.h).
// m is stored by rows: row i yields coordinate i of a mapped point.
#pragma once

#include "frame/float_rounding.h"
#include "frame/host_interfaces.h"

namespace orvel {

// m[first]*v.x + m[first+step]*v.y + m[first+2*step]*v.z, carried in double:
// row i of m times v for (3i, 1), column j for (j, 3). Each product of two
// floats is exact in double.
inline double MatrixDot(const float* m, int first, int step, const Vector3& v) {
  return static_cast<double>(m[first]) * v.x + static_cast<double>(m[first + step]) * v.y +
         static_cast<double>(m[first + 2 * step]) * v.z;
}

// q = (p.x*a.x, p.y*a.y, p.z*a.z), each product rounded to float: the point
// scaled per axis, before the matrix.
inline Vector3 AxisScaled(const Vector3& point, const Vector3& axisScale) {
  return Vector3{RoundToFloat(static_cast<double>(point.x) * axisScale.x),
                 RoundToFloat(static_cast<double>(point.y) * axisScale.y),
                 RoundToFloat(static_cast<double>(point.z) * axisScale.z)};
}

}  // namespace orvel
