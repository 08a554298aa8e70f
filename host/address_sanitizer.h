// ORVEL_ADDRESS_SANITIZER is defined in a build under AddressSanitizer, as
// GCC and clang each announce it their own way.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ORVEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEL_ADDRESS_SANITIZER 1
#endif
#endif
