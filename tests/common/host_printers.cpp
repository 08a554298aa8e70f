/*
 * Formats Vector3 and NodeTransform values for gtest failure messages, each float to nine
 * significant digits so that distinct floats print differently.
 */
#include "tests/common/host_printers.h"

#include <cstdio>

namespace orvel {

void PrintTo(const Vector3& v, std::ostream* out) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.9g, %.9g, %.9g)", v.x, v.y, v.z);
  *out << text;
}

void PrintTo(const NodeTransform& t, std::ostream* out) {
  char text[320];
  // The nine m entries print in stored order, three to a group.
  std::snprintf(text, sizeof text, "m=(%.9g %.9g %.9g | %.9g %.9g %.9g | %.9g %.9g %.9g) t=(%.9g, %.9g, %.9g) s=%.9g",
                t.m[0], t.m[1], t.m[2], t.m[3], t.m[4], t.m[5], t.m[6], t.m[7], t.m[8], t.t.x, t.t.y, t.t.z, t.s);
  *out << text;
}

}  // namespace orvel
