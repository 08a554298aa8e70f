#include "pivot/node_list_box.h"

#include "frame/float_rounding.h"
#include "pivot/box_bounds.h"
#include "pivot/transform_point.h"

namespace orvel::pivot {

namespace {

// Strict, so that a NaN on either side keeps what is there. Written as
// selections, which the compiler turns into minss/maxss on SSE (whose NaN
// rule is exactly this) instead of branches that random boxes would
// mispredict.
void Widen(float& lo, float& hi, float value) {
  lo = value < lo ? value : lo;
  hi = value > hi ? value : hi;
}

// The sum in double cannot overflow where the float sum of two large bounds
// would, and halving it is exact.
float Midpoint(float lo, float hi) { return RoundToFloat((static_cast<double>(lo) + hi) / 2.0f); }

// The eight corners one at a time, in the host's corner order, which decides
// which corner starts lo and hi and which of two equal zeros is kept.
void EncloseCorners(NodeListBox& into, const BoundingBox& box, const NodeTransform& frame, const Vector3& axisScale) {
  const Vector3 corners[8] = {
      {box.x0, box.y0, box.z0}, {box.x0, box.y1, box.z0}, {box.x0, box.y0, box.z1},
      {box.x1, box.y0, box.z0}, {box.x1, box.y1, box.z0}, {box.x1, box.y0, box.z1},
      {box.x0, box.y1, box.z1}, {box.x1, box.y1, box.z1},
  };
  Vector3 mapped[8];
  for (int k = 0; k < 8; ++k) TransformPoint(mapped[k], corners[k], frame, axisScale);

  // Worked on locals, so that the bounds stay in registers.
  Vector3 lo = into.started ? into.lo : mapped[0];
  Vector3 hi = into.started ? into.hi : mapped[0];
  for (int k = 0; k < 8; ++k) {
    Widen(lo.x, hi.x, mapped[k].x);
    Widen(lo.y, hi.y, mapped[k].y);
    Widen(lo.z, hi.z, mapped[k].z);
  }
  into.lo = lo;
  into.hi = hi;
  into.started = true;
}

}  // namespace

void EncloseEntryBox(NodeListBox& into, const BoundingBox& box, const NodeTransform& frame, const Vector3& axisScale) {
  Vector3 lo = {};
  Vector3 hi = {};
  if (!MappedBoxBounds(lo, hi, box, frame, axisScale)) {
    EncloseCorners(into, box, frame, axisScale);
    return;
  }
  if (into.started) {
    Widen(into.lo.x, into.hi.x, lo.x);
    Widen(into.lo.y, into.hi.y, lo.y);
    Widen(into.lo.z, into.hi.z, lo.z);
    Widen(into.lo.x, into.hi.x, hi.x);
    Widen(into.lo.y, into.hi.y, hi.y);
    Widen(into.lo.z, into.hi.z, hi.z);
  } else {
    into.lo = lo;
    into.hi = hi;
    into.started = true;
  }
}

Vector3 CentreOf(const NodeListBox& box) {
  return Vector3{Midpoint(box.lo.x, box.hi.x), Midpoint(box.lo.y, box.hi.y), Midpoint(box.lo.z, box.hi.z)};
}

}  // namespace orvel::pivot
