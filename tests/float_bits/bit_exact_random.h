// Random scene values that are the same bits on every target.
//
// The values come from the raw output of a fixed engine, turned into floats
// by their bits or by one division of two small integers. No distribution,
// no library function and no chain of float operations is involved: those
// differ between standard libraries, and on the x87 (which keeps excess
// precision in the test programs as well) a chain of operations can round
// differently than on SSE. One division of integers below 2^15, rounded to
// float, is the correctly rounded quotient whatever the precision it was
// carried in, since no such quotient lies near a float's rounding boundary.
#pragma once

#include <cstdint>
#include <random>

#include "frame/host_interfaces.h"

namespace orvel::float_bits {

class BitExactRandom {
 public:
  explicit BitExactRandom(uint64_t seed) : engine_(seed) {}

  // 0 to n-1.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }
  bool Chance(uint32_t inN) { return Below(inN) == 0; }

  // A float of either sign whose magnitude lies in [2^lo, 2^(hi+1)), with
  // random significand bits; lo and hi within the normal range.
  float Magnitude(int lo, int hi);
  // Magnitude(lo, hi) in each component.
  Vector3 Point(int lo, int hi);

  // A rotation from a random quaternion of small integers: each entry is a
  // quotient of integers, rounded to float, so orthonormal within rounding.
  void Rotation(float (&m)[9]);
  // A rotation, one with columns scaled non-uniformly (a sign flip
  // included), a shear, or nine unrelated values.
  void Matrix(float (&m)[9]);

 private:
  std::mt19937_64 engine_;
};

}  // namespace orvel::float_bits
