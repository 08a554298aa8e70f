#include "host/process_heap.h"

#include "host/address_sanitizer.h"

#if defined(ORVEL_ADDRESS_SANITIZER)
// The sanitizer runtime's own count; not every compiler ships its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
#include <malloc.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvel::host {

std::optional<std::size_t> ProcessHeapBytesInUse() {
#if defined(ORVEL_ADDRESS_SANITIZER)
  // The sanitizer's allocator replaces the C library's.
  return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
  std::size_t used = 0;
  _HEAPINFO entry{};
  int status;
  while ((status = _heapwalk(&entry)) == _HEAPOK) {
    if (entry._useflag == _USEDENTRY) used += entry._size;
  }
  if (status != _HEAPEND && status != _HEAPEMPTY) return std::nullopt;
  return used;
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#else
  return std::nullopt;
#endif
}

}  // namespace orvel::host
