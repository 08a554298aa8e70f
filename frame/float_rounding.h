// Rounding to single precision at exactly the points the operations name.
//
// The operations carry the sums and products inside one formula in double
// and round to float only where a value is named as rounded. On SSE targets
// a conversion to float rounds. On x87 (32-bit x86 without SSE2 math) GCC's
// C++ front end keeps excess precision: a float variable or a cast may stay
// in an 80-bit register, unrounded, for as long as the compiler likes. A
// store through memory is the one thing that rounds there.
//
// Together with the floating-point environment that FloatEnvironmentGuard
// sets (53-bit precision on the x87), every target computes the same double
// intermediates and so writes the same floats, bit for bit.
#pragma once

#if defined(__i386__) && !defined(__SSE2_MATH__)
#define ORVEL_X87_MATH 1
#endif

namespace orvel {

// `wide` rounded once, to the nearest float.
inline float RoundToFloat(double wide) {
#if defined(ORVEL_X87_MATH)
  volatile float stored = static_cast<float>(wide);
  return stored;
#else
  return static_cast<float>(wide);
#endif
}

}  // namespace orvel
