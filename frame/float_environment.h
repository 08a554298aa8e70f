// The floating-point environment an Execute runs in, whatever the host's.
//
// A host may run with the x87 at 24-bit precision (some 3-D runtimes set
// that), another rounding mode, flush-to-zero, or exceptions unmasked. The
// operations' results must not depend on it, and the host must get its own
// state back unchanged. So for the life of a FloatEnvironmentGuard:
//   x87 (where double math is done there): 53-bit precision, round to
//     nearest, every exception masked. With that the x87 computes the same
//     double results as SSE2 does, as long as no intermediate leaves the
//     double range, which the formulas of both operations never do.
//   SSE (where float and double math is done there): MXCSR round to nearest,
//     no flush-to-zero or denormals-are-zero, every exception masked.
// On destruction the host's own state comes back exactly: the whole x87
// environment with its status flags, and the MXCSR with its flags.
//
// Host calls made while a guard lives run in this environment too. Masked
// exceptions also mean that a NaN or an overflow inside the module cannot
// trap in a host that unmasked them.
//
// Only a local object: one at the top of each Execute.
#pragma once

#include <cstdint>

#include "frame/float_rounding.h"

namespace orvel::frame {

// Precision control 53 bits (10b), rounding to nearest (00b), all six
// exceptions masked; bit 6 reads as 1.
inline constexpr uint16_t kX87ControlWord = 0x027F;
// Round to nearest, FTZ and DAZ clear, all six exceptions masked, flags clear.
inline constexpr uint32_t kMxcsr = 0x1F80;

class FloatEnvironmentGuard {
 public:
  FloatEnvironmentGuard() {
#if defined(ORVEL_X87_MATH)
    const uint16_t control = kX87ControlWord;
    // fnstenv masks every exception as it stores; fnclex drops flags the
    // host left pending, which would otherwise trap on our first
    // instruction that waits.
    __asm__ __volatile__("fnstenv %0\n\tfnclex\n\tfldcw %1" : "=m"(x87Environment_) : "m"(control) : "memory");
#endif
#if defined(__SSE_MATH__)
    const uint32_t known = kMxcsr;
    __asm__ __volatile__("stmxcsr %0\n\tldmxcsr %1" : "=m"(mxcsr_) : "m"(known) : "memory");
#endif
  }

  ~FloatEnvironmentGuard() {
#if defined(__SSE_MATH__)
    __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr_) : "memory");
#endif
#if defined(ORVEL_X87_MATH)
    // fldenv also restores the tag word, so no value may live on the
    // register stack across it.
    __asm__ __volatile__("fldenv %0" : : "m"(x87Environment_)
                         : "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
#endif
  }

  FloatEnvironmentGuard(const FloatEnvironmentGuard&) = delete;
  FloatEnvironmentGuard& operator=(const FloatEnvironmentGuard&) = delete;

 private:
#if defined(ORVEL_X87_MATH)
  // The 28-byte protected-mode image of fnstenv: control, status and tag
  // words, the last instruction and operand.
  uint32_t x87Environment_[7];
#endif
#if defined(__SSE_MATH__)
  uint32_t mxcsr_;
#endif
};

}  // namespace orvel::frame
