/*
 * Geometry for scene reports: node transforms as float maps or as double Affine maps with the
 * scale folded into the matrix, compose and apply those maps, transform box corners, find a
 * transform's handedness, and find the plane across which one placement mirrors another. Work
 * stays in double and rounds to float only where MapPoint returns a Vector3.
 */
#include "tools/orvel-scene/report/geometry.h"

#include <cmath>

#include "frame/transform_math.h"

namespace orvel::scene_tool {

// Axis scale first, then matrix times scale, then translation; each coordinate is rounded to float
// once, after the double sum.
Vector3 MapPoint(const Vector3& p, const NodeTransform& transform, const Vector3& axisScale) {
  const Vector3 q = orvel::AxisScaled(p, axisScale);
  const double s = transform.s;
  return {RoundToFloat(MatrixDot(transform.m, 0, 1, q) * s + transform.t.x),
          RoundToFloat(MatrixDot(transform.m, 3, 1, q) * s + transform.t.y),
          RoundToFloat(MatrixDot(transform.m, 6, 1, q) * s + transform.t.z)};
}

int DeterminantSign(const float (&m)[9]) {
  // Cofactor expansion along the first row, in double; only the sign is used, and a negative sign
  // means the matrix flips handedness.
  const double d = static_cast<double>(m[0]) * (static_cast<double>(m[4]) * m[8] - static_cast<double>(m[5]) * m[7]) -
                   static_cast<double>(m[1]) * (static_cast<double>(m[3]) * m[8] - static_cast<double>(m[5]) * m[6]) +
                   static_cast<double>(m[2]) * (static_cast<double>(m[3]) * m[7] - static_cast<double>(m[4]) * m[6]);
  return d > 0 ? 1 : d < 0 ? -1 : 0;
}

Affine IdentityAffine() { return {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}}; }

Affine ToAffine(const NodeTransform& transform) {
  Affine map{};
  // Folding s into every entry lets Apply and Compose ignore the scale.
  for (int i = 0; i < 9; ++i) map.a[i] = static_cast<double>(transform.m[i]) * transform.s;
  map.t[0] = transform.t.x;
  map.t[1] = transform.t.y;
  map.t[2] = transform.t.z;
  return map;
}

// The result maps p to Apply(outer, Apply(inner, p)): the matrices multiply, and the translation
// is inner.t through outer's matrix plus outer.t.
Affine Compose(const Affine& outer, const Affine& inner) {
  Affine map{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      map.a[3 * i + j] = outer.a[3 * i] * inner.a[j] + outer.a[3 * i + 1] * inner.a[3 + j] + outer.a[3 * i + 2] * inner.a[6 + j];
    }
    map.t[i] = outer.a[3 * i] * inner.t[0] + outer.a[3 * i + 1] * inner.t[1] + outer.a[3 * i + 2] * inner.t[2] + outer.t[i];
  }
  return map;
}

Point3 Apply(const Affine& map, const Point3& p) {
  double out[3];
  for (int i = 0; i < 3; ++i) out[i] = map.a[3 * i] * p.x + map.a[3 * i + 1] * p.y + map.a[3 * i + 2] * p.z + map.t[i];
  return {out[0], out[1], out[2]};
}

Point3 AxisScaled(const Vector3& p, const Vector3& axisScale) {
  return {static_cast<double>(p.x) * axisScale.x, static_cast<double>(p.y) * axisScale.y,
          static_cast<double>(p.z) * axisScale.z};
}

std::array<Point3, 8> BoxCorners(const BoundingBox& box, const Vector3& axisScale) {
  std::array<Point3, 8> corners;
  for (int k = 0; k < 8; ++k) {
    // Bit 0 of k picks x1, bit 1 y1, bit 2 z1, so k = 5 gives (x1, y0, z1).
    const Vector3 corner = {k & 1 ? box.x1 : box.x0, k & 2 ? box.y1 : box.y0, k & 4 ? box.z1 : box.z0};
    // Qualified to reach the double version in this file rather than orvel::AxisScaled.
    corners[static_cast<std::size_t>(k)] = scene_tool::AxisScaled(corner, axisScale);
  }
  return corners;
}

std::optional<Plane> MirrorPlane(const Affine& source, const Affine& copy, double tolerance) {
  // Origin and unit axes: four points not in one plane, so matching on them fixes the whole affine
  // map.
  const Point3 probes[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Point3 from[4];
  Point3 to[4];
  int widest = 0;
  double widestDistance = 0;
  for (int k = 0; k < 4; ++k) {
    from[k] = Apply(source, probes[k]);
    to[k] = Apply(copy, probes[k]);
    const double distance = std::hypot(to[k].x - from[k].x, to[k].y - from[k].y, to[k].z - from[k].z);
    if (distance > widestDistance) {
      widestDistance = distance;
      widest = k;
    }
  }
  // Both maps agree within tolerance on every probe, so no single plane separates them.
  if (widestDistance <= tolerance) return std::nullopt;
  // Example: source identity, copy reflecting x about x = 1; the origin goes to (2, 0, 0), the
  // widest move, giving normal (1, 0, 0) and point (1, 0, 0).
  const Point3 normal = {(to[widest].x - from[widest].x) / widestDistance, (to[widest].y - from[widest].y) / widestDistance,
                         (to[widest].z - from[widest].z) / widestDistance};
  const Point3 point = {(to[widest].x + from[widest].x) / 2, (to[widest].y + from[widest].y) / 2,
                        (to[widest].z + from[widest].z) / 2};
  for (int k = 0; k < 4; ++k) {
    const double side = (from[k].x - point.x) * normal.x + (from[k].y - point.y) * normal.y + (from[k].z - point.z) * normal.z;
    const Point3 reflected = {from[k].x - 2 * side * normal.x, from[k].y - 2 * side * normal.y, from[k].z - 2 * side * normal.z};
    // In that example (0, 1, 0) has side -1 and reflects to (2, 1, 0), matching the copy.
    if (std::hypot(reflected.x - to[k].x, reflected.y - to[k].y, reflected.z - to[k].z) > tolerance) return std::nullopt;
  }
  return Plane{point, normal};
}

}  // namespace orvel::scene_tool
