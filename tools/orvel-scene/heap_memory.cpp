#include "tools/orvel-scene/heap_memory.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "host/address_sanitizer.h"

#if defined(__GLIBC__) && !defined(ORVEL_ADDRESS_SANITIZER)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define ORVEL_HEAP_SETTINGS 1
#endif

namespace orvel::scene_tool {

void KeepFreedMemory() {
#if defined(ORVEL_HEAP_SETTINGS)
  // Large blocks come from the heap rather than mappings of their own,
  // which go back to the system when freed; and the heap's top is kept,
  // however much of it is free.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
#endif
}

MemoryAhead::MemoryAhead([[maybe_unused]] std::size_t bytes) {
#if defined(ORVEL_HEAP_SETTINGS) && defined(MADV_POPULATE_WRITE)
  // Never more than half the memory the system has free: a guess of the
  // run's needs must not be what leaves the system short.
  const long page = sysconf(_SC_PAGESIZE);
  const long freePages = sysconf(_SC_AVPHYS_PAGES);
  if (page <= 0 || freePages <= 0) return;
  bytes = static_cast<std::size_t>(
      std::min<uintmax_t>(bytes, static_cast<uintmax_t>(freePages) / 2 * static_cast<uintmax_t>(page)));
  void* room = std::malloc(bytes);
  if (room == nullptr) return;
  const auto pageBytes = static_cast<uintptr_t>(page);
  const uintptr_t first = (reinterpret_cast<uintptr_t>(room) + pageBytes - 1) / pageBytes * pageBytes;
  const uintptr_t last = (reinterpret_cast<uintptr_t>(room) + bytes) / pageBytes * pageBytes;
  std::free(room);
  if (last <= first) return;
  thread_ = std::thread([this, first, last] {
    // A few hundred pages a call: the run's own calls that wait for the
    // heap's layout (growing it) wait no longer than one call.
    constexpr uintptr_t kStep = uintptr_t{2} << 20;
    for (uintptr_t at = first; at < last && !stop_.load(std::memory_order_relaxed); at += kStep) {
      const uintptr_t length = last - at < kStep ? last - at : kStep;
      // Where the system cannot (no such advice, or not that much memory),
      // the thread stops and the run touches its pages itself.
      if (madvise(reinterpret_cast<void*>(at), length, MADV_POPULATE_WRITE) != 0) return;
    }
  });
#endif
}

MemoryAhead::~MemoryAhead() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

}  // namespace orvel::scene_tool
