/*
 * Builds floats straight from the engine's bits or from one integer quotient each. Magnitude
 * assembles sign, exponent and significand directly, Point and Matrix draw on it, and Rotation
 * turns a small-integer quaternion into matrix entries rounded once each. Every draw advances the
 * one engine, so the order of calls fixes all later values.
 */
#include "tests/float_bits/bit_exact_random.h"

#include <bit>
#include <cstring>

#include "frame/float_rounding.h"

namespace orvel::float_bits {

float BitExactRandom::Magnitude(int lo, int hi) {
  // Exponent uniform in [lo, hi]: for lo = -3, hi = 3, Below(7) gives 0 to 6, so -3 to 3.
  const int exponent = lo + static_cast<int>(Below(static_cast<uint32_t>(hi - lo + 1)));
  const uint32_t sign = static_cast<uint32_t>(engine_() & 1u);
  const uint32_t significand = static_cast<uint32_t>(engine_() & 0x7fffffu);
  // The biased exponent goes in bits 23 to 30: exponent 0 stores 127, a magnitude in [1, 2).
  const uint32_t bits = sign << 31 | static_cast<uint32_t>(exponent + 127) << 23 | significand;
  return std::bit_cast<float>(bits);
}

Vector3 BitExactRandom::Point(int lo, int hi) {
  const float x = Magnitude(lo, hi), y = Magnitude(lo, hi), z = Magnitude(lo, hi);
  return {x, y, z};
}

void BitExactRandom::Rotation(float (&m)[9]) {
  int64_t w, x, y, z, n;
  do {
    w = static_cast<int64_t>(Below(129)) - 64, x = static_cast<int64_t>(Below(129)) - 64;
    y = static_cast<int64_t>(Below(129)) - 64, z = static_cast<int64_t>(Below(129)) - 64;
    // All four zero would make n zero and the division below meaningless, so the loop draws again.
    n = w * w + x * x + y * y + z * z;
  } while (n == 0);
  // Quaternion rotation left unnormalized; dividing each entry by the squared norm n normalizes
  // it.
  const int64_t numerators[9] = {w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y),
                                 2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x),
                                 2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z};
  for (int i = 0; i < 9; ++i) m[i] = RoundToFloat(static_cast<double>(numerators[i]) / static_cast<double>(n));
}

void BitExactRandom::Matrix(float (&m)[9]) {
  switch (Below(4)) {
    case 0:
      Rotation(m);
      break;
    case 1: {
      Rotation(m);
      // The product of two floats is exact in any precision wider than
      // float, so its one rounding is the same everywhere.
      const float column[3] = {Magnitude(-3, 3), Magnitude(-3, 3), Magnitude(-3, 3)};
      for (int i = 0; i < 9; ++i) m[i] = RoundToFloat(static_cast<double>(m[i]) * column[i % 3]);
      break;
    }
    case 2: {
      // Unit upper triangle, off-diagonal sizes from 2^-4 up to below 2^3.
      const float shear[9] = {1, Magnitude(-4, 2), Magnitude(-4, 2), 0, 1, Magnitude(-4, 2), 0, 0, 1};
      std::memcpy(m, shear, sizeof shear);
      break;
    }
    default:
      for (float& element : m) element = Magnitude(-6, 6);
      break;
  }
}

}  // namespace orvel::float_bits
