#include "pivot/box_bounds.h"

#include <cmath>

#include "frame/float_rounding.h"
#include "frame/transform_math.h"

namespace orvel::pivot {

namespace {

// They differ in which operand a comparison with NaN yields, so that a NaN
// product, whichever of the two it is, reaches one of the sums.
double Least(double a, double b) { return b < a ? b : a; }
double Greatest(double a, double b) { return a > b ? a : b; }

}  // namespace

// Coordinate i of a mapped corner is ((m0*qx + m1*qy) + m2*qz)*s + t, each
// step rounded. A rounded sum never falls as one of its terms grows, and a
// rounded product with s moves one way for every corner, so the least and
// greatest coordinate over all corners come from the least and greatest of
// the two products per axis, and from nothing else.
bool MappedBoxBounds(Vector3& lo, Vector3& hi, const BoundingBox& box, const NodeTransform& frame,
                     const Vector3& axisScale) {
  const Vector3 q0 = AxisScaled(Vector3{box.x0, box.y0, box.z0}, axisScale);
  const Vector3 q1 = AxisScaled(Vector3{box.x1, box.y1, box.z1}, axisScale);
  const double s = frame.s;
  const float* t = &frame.t.x;
  float* los = &lo.x;
  float* his = &hi.x;
  bool zero = false;
  for (int i = 0; i < 3; ++i) {
    const float* row = frame.m + 3 * i;
    const double x0 = static_cast<double>(row[0]) * q0.x;
    const double x1 = static_cast<double>(row[0]) * q1.x;
    const double y0 = static_cast<double>(row[1]) * q0.y;
    const double y1 = static_cast<double>(row[1]) * q1.y;
    const double z0 = static_cast<double>(row[2]) * q0.z;
    const double z1 = static_cast<double>(row[2]) * q1.z;
    const double least = ((Least(x0, x1) + Least(y0, y1)) + Least(z0, z1)) * s + t[i];
    const double greatest = ((Greatest(x0, x1) + Greatest(y0, y1)) + Greatest(z0, z1)) * s + t[i];
    // Finite products, s and t keep every corner finite in double, where no
    // sum of two of them can overflow; any other term makes the sum infinite
    // or NaN.
    if (!std::isfinite(least + greatest)) return false;
    const float a = RoundToFloat(least);
    const float b = RoundToFloat(greatest);
    // A negative s turns the order round.
    los[i] = b < a ? b : a;
    his[i] = a < b ? b : a;
    zero |= (a == 0.0f) | (b == 0.0f);
  }
  return !zero;
}

}  // namespace orvel::pivot
