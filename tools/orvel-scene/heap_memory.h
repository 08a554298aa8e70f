// How the tool takes memory from the system. A run over a large scene
// frees whole phases' worth of memory (the file's text once read, the
// scene's description once the host's nodes are built) just before it
// needs as much again, and on Linux fresh memory costs more to touch the
// first time (the system clears it, a page at a time) than most work done
// on it: some 2 µs a 4 KiB page, where writing the page again takes a
// tenth of that. So memory is kept once taken, and the first touch is done
// ahead, on another core, for as much as a run is expected to need.
//
// Nothing changes where the C library or the system has no such settings,
// or under AddressSanitizer, which keeps memory its own way.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace orvel::scene_tool {

// Memory the tool frees is kept for its next allocation rather than handed
// back to the system. Called once, before any allocation that matters.
void KeepFreedMemory();

// Room for `bytes` at the top of the heap, where the next allocations are
// carved from, is taken and freed again at once (KeepFreedMemory keeps it
// there), then touched, from its start on, by a thread of its own: the run
// finds most pages of its memory there when it comes to them. The pages
// are touched through the system (MADV_POPULATE_WRITE), which leaves what
// the run has written to them as it is. At most half the memory the system
// has free is taken so.
class MemoryAhead {
 public:
  explicit MemoryAhead(std::size_t bytes);
  MemoryAhead(const MemoryAhead&) = delete;
  MemoryAhead& operator=(const MemoryAhead&) = delete;
  // Stops the thread, where it has not touched the whole room yet, and
  // waits for it: a run that ends early does not wait for room it will
  // never use.
  ~MemoryAhead();

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace orvel::scene_tool
