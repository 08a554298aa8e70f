// The few routines a compiler may call on its own, written out so that a
// module needs no C runtime and no compiler runtime: the byte copies and
// comparisons it emits for block moves, and the 64-bit division that 32-bit
// x86 has no instruction for. compiler_support.cpp gives them the names the
// compiler calls; here they are plain functions that any build can test.
//
// None of them may be written with what it stands for: a copy loop that the
// optimiser recognises becomes a call to memcpy, and a 64-bit "/" on 32-bit
// x86 a call to the division below.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvel::frame::runtime {

inline void CopyBytes(unsigned char* to, const unsigned char* from, size_t count) {
  for (size_t i = 0; i < count; ++i) to[i] = from[i];
}

// Correct for overlapping blocks in either direction.
inline void MoveBytes(unsigned char* to, const unsigned char* from, size_t count) {
  if (to < from) {
    CopyBytes(to, from, count);
  } else {
    for (size_t i = count; i > 0; --i) to[i - 1] = from[i - 1];
  }
}

inline void FillBytes(unsigned char* to, unsigned char value, size_t count) {
  for (size_t i = 0; i < count; ++i) to[i] = value;
}

// The difference of the first unequal bytes, as unsigned chars; 0 if none.
inline int CompareBytes(const unsigned char* a, const unsigned char* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] - b[i];
  }
  return 0;
}

// Long division, one quotient bit per step, in shifts, compares and
// subtractions only. `divisor` is not 0.
inline uint64_t DivideUnsigned(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
  uint64_t quotient = 0;
  uint64_t rest = 0;
  for (int bit = 63; bit >= 0; --bit) {
    // A divisor above 2^63 can leave the shifted rest one bit too wide.
    const bool carry = rest >> 63 != 0;
    rest = rest << 1 | (dividend >> bit & 1);
    if (carry || rest >= divisor) {
      rest -= divisor;
      quotient |= uint64_t{1} << bit;
    }
  }
  if (remainder != nullptr) *remainder = rest;
  return quotient;
}

// Rounds towards zero, and the remainder takes the dividend's sign, as C++
// does. INT64_MIN / -1 wraps to INT64_MIN, the only quotient out of range.
inline int64_t DivideSigned(int64_t dividend, int64_t divisor, int64_t* remainder) {
  const bool dividend_negative = dividend < 0;
  const bool divisor_negative = divisor < 0;
  // Magnitudes through unsigned negation, which is defined for INT64_MIN.
  const uint64_t n = dividend_negative ? 0 - static_cast<uint64_t>(dividend) : static_cast<uint64_t>(dividend);
  const uint64_t d = divisor_negative ? 0 - static_cast<uint64_t>(divisor) : static_cast<uint64_t>(divisor);
  uint64_t rest = 0;
  uint64_t quotient = DivideUnsigned(n, d, &rest);
  if (dividend_negative != divisor_negative) quotient = 0 - quotient;
  if (dividend_negative) rest = 0 - rest;
  if (remainder != nullptr) *remainder = static_cast<int64_t>(rest);
  return static_cast<int64_t>(quotient);
}

}  // namespace orvel::frame::runtime
