// The node list a test host hands out, as a copy between two fences of
// entries. Under AddressSanitizer any read of a fence is reported, however
// far past either end of the list it lands; elsewhere the fences only keep
// such a read inside the host's memory.
#pragma once

#include <cstddef>
#include <vector>

#include "frame/host_interfaces.h"

namespace orvel::host {

class FencedList {
 public:
  FencedList() = default;
  FencedList(const FencedList&) = delete;
  FencedList& operator=(const FencedList&) = delete;
  ~FencedList() { Unfence(); }

  // A copy of `entries` to hand out; the copy handed out before is gone.
  NodeListEntry* HandOut(const std::vector<NodeListEntry>& entries);

  // Entries each fence holds: more than the modules look ahead.
  static constexpr std::size_t kFenceEntries = 32;

 private:
  void Unfence();

  std::vector<NodeListEntry> entries_;
};

}  // namespace orvel::host
