// How a node's transform maps its points, carried out in double precision:
// the oracle that the pivot's and the mirror's property tests check the
// modules' single-precision results against.
#pragma once

#include "frame/host_interfaces.h"

namespace orvel::test {

struct Point {
  double x, y, z;
  double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
  double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
};

inline Point PointOf(const Vector3& v) { return {v.x, v.y, v.z}; }

// s * (m * (p.x*a.x, p.y*a.y, p.z*a.z)) + t, with m stored by rows: row i
// yields coordinate i.
inline Point MapPoint(const NodeTransform& transform, const Vector3& axisScale, const Point& p) {
  const double q[3] = {p.x * axisScale.x, p.y * axisScale.y, p.z * axisScale.z};
  const double t[3] = {transform.t.x, transform.t.y, transform.t.z};
  Point out{};
  for (int i = 0; i < 3; ++i) {
    const float* row = &transform.m[3 * i];
    out[i] = transform.s * (row[0] * q[0] + row[1] * q[1] + row[2] * q[2]) + t[i];
  }
  return out;
}

}  // namespace orvel::test
