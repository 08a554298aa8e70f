// Positions of names that are kept elsewhere (the nodes of a scene, a
// table of names in the order they were taken), found by name. A table of
// (hash, position) pairs with open addressing: a scene of millions of
// names costs one array of plain numbers, and finding a name touches one
// slot and, where the hash matches, the name itself, where a table of
// separately allocated entries costs an allocation per name and a cache
// miss per link.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "host/large_pages.h"

namespace orvel::scene_tool {

class NameIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The position of `name`, or kNone; nameAt(position) is the name kept at
  // a position.
  template <typename NameAt>
  uint32_t Find(std::string_view name, const NameAt& nameAt) const {
    if (slots_.empty()) return kNone;
    return FindHashed(name, Hash(name), nameAt);
  }

  // Files `name` at `position`, unless it is filed already: then the
  // position it has, else kNone.
  template <typename NameAt>
  uint32_t Insert(std::string_view name, uint32_t position, const NameAt& nameAt) {
    // At most half the slots are used, so that runs of used slots stay short.
    if (2 * (size_ + 1) > slots_.size()) Grow(size_ + 1);
    return InsertHashed(name, Hash(name), position, nameAt);
  }

  // In a table of millions nearly every slot is a cache miss, and so is the
  // name a slot points to. The two below do what Insert and Find do, name
  // after name, but fetch what a name will need some names ahead, so that
  // the misses overlap instead of following one another.

  // Files the names kept at positions 0 to count - 1, in that order, as
  // Insert would; twice(position) for each name filed already.
  template <typename NameAt, typename Twice>
  void InsertAll(uint32_t count, const NameAt& nameAt, const Twice& twice) {
    Reserve(size_ + count);
    uint32_t hashes[kAhead];
    for (std::size_t i = 0; i < count + kAhead; ++i) {
      if (i >= kAhead) {
        const auto at = static_cast<uint32_t>(i - kAhead);
        if (InsertHashed(nameAt(at), hashes[at % kAhead], at, nameAt) != kNone) twice(at);
      }
      if (i < count) hashes[i % kAhead] = FetchSlot(nameAt(static_cast<uint32_t>(i)));
    }
  }

  // positions[i] = Find(nameOf(i), nameAt) for i from 0 to count - 1;
  // nameAt gives a reference to where a name is kept.
  template <typename NameOf, typename NameAt>
  void FindAll(std::size_t count, const NameOf& nameOf, const NameAt& nameAt, uint32_t* positions) const {
    if (slots_.empty()) {
      std::fill(positions, positions + count, kNone);
      return;
    }
    // First the first slot whose hash is the name's, nearly always the
    // name's own...
    uint32_t hashes[kAhead];
    for (std::size_t i = 0; i < count + kAhead; ++i) {
      if (i >= kAhead) positions[i - kAhead] = FirstOfHash(hashes[(i - kAhead) % kAhead]);
      if (i < count) hashes[i % kAhead] = FetchSlot(nameOf(i));
    }
    // ... then the name there, with every position known, so that these
    // fetches depend on nothing still on its way.
    for (std::size_t i = 0; i < count + kAhead; ++i) {
      if (i >= kAhead) {
        const std::size_t at = i - kAhead;
        if (positions[at] != kNone && !(nameAt(positions[at]) == nameOf(at))) positions[at] = Find(nameOf(at), nameAt);
      }
      if (i < count && positions[i] != kNone) __builtin_prefetch(&nameAt(positions[i]));
    }
  }

  // Room for `count` names without growing again.
  void Reserve(std::size_t count) {
    if (2 * count > slots_.size()) Grow(count);
  }

  // Brings the slot where `name` is looked for into the cache, for a caller
  // that files names one at a time as they come, some places ahead of the
  // one it files (see InsertAll).
  void Prefetch(std::string_view name) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[Hash(name) & mask_]);
  }

  std::size_t size() const { return size_; }

  // Files every name at to[position] in place of `position`, for names that
  // are now kept elsewhere in another order: nothing is hashed or compared
  // again.
  void Renumber(const std::vector<uint32_t>& to) {
    for (Slot& slot : slots_) {
      if (slot.position != kNone) slot.position = to[slot.position];
    }
  }

  // What a name is filed by. Names of one hash are told apart by their
  // text; a million names hold some hundred such pairs.
  static uint32_t Hash(std::string_view name) { return static_cast<uint32_t>(std::hash<std::string_view>{}(name)); }

 private:
  struct Slot {
    uint32_t hash;
    uint32_t position;
  };

  // Names between fetching a slot and using it: enough for the fetch to
  // arrive, few enough for it to stay.
  static constexpr std::size_t kAhead = 16;

  uint32_t FetchSlot(std::string_view name) const {
    const uint32_t hash = Hash(name);
    __builtin_prefetch(&slots_[hash & mask_]);
    return hash;
  }

  // The position in the first slot with `hash`, or kNone.
  uint32_t FirstOfHash(uint32_t hash) const {
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.position == kNone || slot.hash == hash) return slot.position;
    }
  }

  template <typename NameAt>
  uint32_t FindHashed(std::string_view name, uint32_t hash, const NameAt& nameAt) const {
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.position == kNone) return kNone;
      if (slot.hash == hash && nameAt(slot.position) == name) return slot.position;
    }
  }

  template <typename NameAt>
  uint32_t InsertHashed(std::string_view name, uint32_t hash, uint32_t position, const NameAt& nameAt) {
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

  void Grow(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity < 2 * count) capacity *= 2;
    std::vector<Slot> old;
    old.reserve(capacity);
    host::PreferLargePages(old.data(), capacity * sizeof(Slot));
    old.assign(capacity, Slot{0, kNone});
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
