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

// One coordinate's least and greatest value over the corners, before rounding.
struct Extent {
  double least;
  double greatest;
};

// Coordinate i of a mapped corner is ((m0*qx + m1*qy) + m2*qz)*s + t, each
// step rounded. A rounded sum never falls as one of its terms grows, so the
// sums of the least and of the greatest product per axis are the least and
// greatest sum over all corners; times s and plus t they keep that order when
// s is positive, and change places when it is negative.
Extent RowExtent(const float* row, const Vector3& q0, const Vector3& q1, double s, float t) {
  const double x0 = static_cast<double>(row[0]) * q0.x;
  const double x1 = static_cast<double>(row[0]) * q1.x;
  const double y0 = static_cast<double>(row[1]) * q0.y;
  const double y1 = static_cast<double>(row[1]) * q1.y;
  const double z0 = static_cast<double>(row[2]) * q0.z;
  const double z1 = static_cast<double>(row[2]) * q1.z;
  return Extent{((Least(x0, x1) + Least(y0, y1)) + Least(z0, z1)) * s + t,
                ((Greatest(x0, x1) + Greatest(y0, y1)) + Greatest(z0, z1)) * s + t};
}

// Rounds one coordinate's extent into lo and hi, in the order the sign of s
// gives them. Answers false when either bound is zero: then the scan keeps
// whichever of +0 and -0 comes first. A bound may round to infinity, where
// the product with a zero is NaN; a product that underflows only sends the
// box the long way.
template <bool kNegativeScale>
bool RoundExtent(float& lo, float& hi, const Extent& extent) {
  const float a = RoundToFloat(kNegativeScale ? extent.greatest : extent.least);
  const float b = RoundToFloat(kNegativeScale ? extent.least : extent.greatest);
  lo = a;
  hi = b;
  return std::fabs(a * b) > 0.0f;
}

template <bool kNegativeScale>
bool OrderedBounds(Vector3& lo, Vector3& hi, const BoundingBox& box, const NodeTransform& frame,
                   const Vector3& axisScale) {
  const Vector3 q0 = AxisScaled(Vector3{box.x0, box.y0, box.z0}, axisScale);
  const Vector3 q1 = AxisScaled(Vector3{box.x1, box.y1, box.z1}, axisScale);
  const double s = frame.s;
  const Extent x = RowExtent(frame.m, q0, q1, s, frame.t.x);
  const Extent y = RowExtent(frame.m + 3, q0, q1, s, frame.t.y);
  const Extent z = RowExtent(frame.m + 6, q0, q1, s, frame.t.z);
  // Finite products, s and t keep every corner finite in double, where no
  // sum of these terms can overflow; any other term makes the sum infinite
  // or NaN.
  if (!std::isfinite(((x.least + x.greatest) + (y.least + y.greatest)) + (z.least + z.greatest))) return false;
  const bool xNonzero = RoundExtent<kNegativeScale>(lo.x, hi.x, x);
  const bool yNonzero = RoundExtent<kNegativeScale>(lo.y, hi.y, y);
  const bool zNonzero = RoundExtent<kNegativeScale>(lo.z, hi.z, z);
  return xNonzero && yNonzero && zNonzero;
}

}  // namespace

bool MappedBoxBounds(Vector3& lo, Vector3& hi, const BoundingBox& box, const NodeTransform& frame,
                     const Vector3& axisScale) {
  // A NaN scale takes the second branch and fails the finiteness test there.
  if (frame.s < 0.0f) return OrderedBounds<true>(lo, hi, box, frame, axisScale);
  return OrderedBounds<false>(lo, hi, box, frame, axisScale);
}

}  // namespace orvel::pivot
