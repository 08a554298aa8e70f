/*
 * Hands out a node list as a copy placed between two fences of kFenceEntries entries each. Under
 * AddressSanitizer the fences are poisoned, so any read of them is reported; otherwise Fence does
 * nothing.
 */
#include "host/fenced_list.h"

#include "host/address_sanitizer.h"

#if defined(ORVEL_ADDRESS_SANITIZER)
// The sanitizer runtime's own; not every compiler ships its header.
extern "C" void __asan_poison_memory_region(void const volatile* address, std::size_t size);
extern "C" void __asan_unpoison_memory_region(void const volatile* address, std::size_t size);
#endif

namespace orvel::host {

namespace {

void Fence(const NodeListEntry* first, std::size_t count) {
#if defined(ORVEL_ADDRESS_SANITIZER)
  __asan_poison_memory_region(first, count * sizeof(NodeListEntry));
#else
  static_cast<void>(first);
  static_cast<void>(count);
#endif
}

}  // namespace

NodeListEntry* FencedList::HandOut(const std::vector<NodeListEntry>& entries) {
  // Unpoisons the previous buffer first, because assign writes into it and may free it while it is
  // still fenced.
  Unfence();
  // With 3 entries the buffer holds 67: the list at 32 to 34, and fences at 0 to 31 and 35 to 66.
  entries_.assign(entries.size() + 2 * kFenceEntries, NodeListEntry{});
  NodeListEntry* list = entries_.data() + kFenceEntries;
  for (std::size_t i = 0; i < entries.size(); ++i) list[i] = entries[i];
  Fence(entries_.data(), kFenceEntries);
  Fence(list + entries.size(), kFenceEntries);
  return list;
}

void FencedList::Unfence() {
#if defined(ORVEL_ADDRESS_SANITIZER)
  if (!entries_.empty()) __asan_unpoison_memory_region(entries_.data(), entries_.size() * sizeof(NodeListEntry));
#endif
}

}  // namespace orvel::host
