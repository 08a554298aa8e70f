// The bounds of a box mapped through a node's frame, found without mapping
// its eight corners.
#pragma once

#include "frame/host_interfaces.h"

namespace orvel::pivot {

// Sets lo and hi to the least and greatest of each coordinate that
// TransformPoint gives the eight corners of `box`, and answers true; these
// are then the very floats a corner-by-corner scan with strict comparisons
// keeps. Answers false, with lo and hi of no use, wherever the scan's
// result depends on the order of the corners: when a bound is zero, since the
// scan keeps whichever of +0 and -0 comes first, and when a corner could map
// to NaN, which the scan passes over.
bool MappedBoxBounds(Vector3& lo, Vector3& hi, const BoundingBox& box, const NodeTransform& frame,
                     const Vector3& axisScale);

}  // namespace orvel::pivot
