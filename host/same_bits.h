// Whether two host records hold the same bits: what the operations must
// write exactly, where == would take -0 for +0 and never match a NaN.
#pragma once

#include <cstring>
#include <type_traits>

namespace orvel::host {

template <typename T>
bool SameBits(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace orvel::host
