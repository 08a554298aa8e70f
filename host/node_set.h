// The scene's own nodes, for telling them from any other pointer a module
// hands back. A table of pointers with open addressing: a scene of millions
// of nodes costs one array of them, where a set of separately allocated
// entries costs an allocation and some forty bytes per node, and rebuilding
// its buckets as it grows costs more than making the nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/host_interfaces.h"

namespace orvel::host {

class NodeSet {
 public:
  // Files `node`, which must not be null.
  void Insert(const SceneNode* node) {
    // At most half the slots are used, so that runs of used slots stay short.
    if (2 * (size_ + 1) > slots_.size()) Grow();
    for (std::size_t at = Slot(node);; at = (at + 1) & mask_) {
      if (slots_[at] == node) return;
      if (slots_[at] == nullptr) {
        slots_[at] = node;
        ++size_;
        return;
      }
    }
  }

  bool Contains(const SceneNode* node) const {
    if (node == nullptr || slots_.empty()) return false;
    for (std::size_t at = Slot(node);; at = (at + 1) & mask_) {
      if (slots_[at] == node) return true;
      if (slots_[at] == nullptr) return false;
    }
  }

 private:
  std::size_t Slot(const SceneNode* node) const {
    // Nodes are allocated apart, so their addresses differ in the bits
    // above the allocator's alignment; the multiplication spreads those.
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node));
    return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask_;
  }

  void Grow() {
    std::vector<const SceneNode*> old(slots_.empty() ? 64 : 2 * slots_.size(), nullptr);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    size_ = 0;
    for (const SceneNode* node : old) {
      if (node != nullptr) Insert(node);
    }
  }

  std::vector<const SceneNode*> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace orvel::host
