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
float Lower(float bound, float value) { return value < bound ? value : bound; }
float Higher(float bound, float value) { return value > bound ? value : bound; }

void Widen(float& lo, float& hi, float value) {
  lo = Lower(lo, value);
  hi = Higher(hi, value);
}

// The sum in double cannot overflow where the float sum of two large bounds
// would, and halving it is exact.
float Midpoint(float lo, float hi) { return RoundToFloat((static_cast<double>(lo) + hi) / 2.0f); }

// The eight corners one at a time, in the host's corner order, which decides
// which corner starts lo and hi and which of two equal zeros is kept. Kept
// out of line: it runs only for the boxes MappedBoxBounds leaves to it, and
// inlined, the compiler builds its corners for every entry.
[[gnu::cold]] void EncloseCorners(NodeListBox& into, const BoundingBox& box, const NodeTransform& frame,
                                  const Vector3& axisScale) {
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
    // lo is nowhere above hi, so only lo can lower a bound and only hi raise
    // one.
    into.lo.x = Lower(into.lo.x, lo.x);
    into.lo.y = Lower(into.lo.y, lo.y);
    into.lo.z = Lower(into.lo.z, lo.z);
    into.hi.x = Higher(into.hi.x, hi.x);
    into.hi.y = Higher(into.hi.y, hi.y);
    into.hi.z = Higher(into.hi.z, hi.z);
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
