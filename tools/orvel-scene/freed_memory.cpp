#include "tools/orvel-scene/freed_memory.h"

#include <climits>
#include <cstdlib>

#include "host/address_sanitizer.h"

#if defined(__GLIBC__) && !defined(ORVEL_ADDRESS_SANITIZER)
#include <malloc.h>
#endif

namespace orvel::scene_tool {

void KeepFreedMemory() {
#if defined(__GLIBC__) && !defined(ORVEL_ADDRESS_SANITIZER)
  // Large blocks come from the heap rather than mappings of their own,
  // which go back to the system when freed; and the heap's top is kept,
  // however much of it is free.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
#endif
}

}  // namespace orvel::scene_tool
