// Positions of names that are kept elsewhere (the nodes of a scene, a
// table of names in the order they were taken), found by name. A table of
// (hash, position) pairs with open addressing: a scene of millions of
// names costs one array of plain numbers, and finding a name touches one
// slot and, where the hash matches, the name itself, where a table of
// separately allocated entries costs an allocation per name and a cache
// miss per link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace orvel::scene_tool {

class NameIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The position of `name`, or kNone; nameAt(position) is the name kept at
  // a position.
  template <typename NameAt>
  uint32_t Find(std::string_view name, const NameAt& nameAt) const {
    if (slots_.empty()) return kNone;
    const uint32_t hash = Hash(name);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.position == kNone) return kNone;
      if (slot.hash == hash && nameAt(slot.position) == name) return slot.position;
    }
  }

  // Files `name` at `position`, unless it is filed already: then the
  // position it has, else kNone.
  template <typename NameAt>
  uint32_t Insert(std::string_view name, uint32_t position, const NameAt& nameAt) {
    // At most half the slots are used, so that runs of used slots stay short.
    if (2 * (size_ + 1) > slots_.size()) Grow(size_ + 1);
    const uint32_t hash = Hash(name);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (slot.position == kNone) {
        slot = {hash, position};
        ++size_;
        return kNone;
      }
      if (slot.hash == hash && nameAt(slot.position) == name) return slot.position;
    }
  }

  // Brings the slot where `name` is looked for into the cache. In a table
  // far larger than the cache nearly every look-up misses; a caller about to
  // file many names asks for a name some places ahead of the one it files,
  // so that the misses overlap instead of following one another.
  void Prefetch(std::string_view name) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[Hash(name) & mask_]);
  }

  // Room for `count` names without growing again.
  void Reserve(std::size_t count) {
    if (2 * count > slots_.size()) Grow(count);
  }

  std::size_t size() const { return size_; }

 private:
  struct Slot {
    uint32_t hash;
    uint32_t position;
  };

  static uint32_t Hash(std::string_view name) { return static_cast<uint32_t>(std::hash<std::string_view>{}(name)); }

  void Grow(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity < 2 * count) capacity *= 2;
    std::vector<Slot> old(capacity, Slot{0, kNone});
    old.swap(slots_);
    mask_ = capacity - 1;
    for (const Slot& slot : old) {
      if (slot.position == kNone) continue;
      std::size_t at = slot.hash & mask_;
      while (slots_[at].position != kNone) at = (at + 1) & mask_;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace orvel::scene_tool
