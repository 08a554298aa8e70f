// A node's children in order. Most nodes of a large scene have none or
// one: one is held in place, and only a second takes room on the heap,
// where a vector would take it for the first, a million times over for a
// chain a million deep.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace orvel::host {

template <typename Node>
class ChildList {
 public:
  ChildList() = default;
  ChildList(const ChildList&) = delete;
  ChildList& operator=(const ChildList&) = delete;
  ~ChildList() {
    if (OnHeap()) delete[] many_;
  }

  std::span<Node* const> view() const { return {data(), size_}; }
  std::size_t size() const { return size_; }

  void Reserve(std::size_t count) {
    if (count > capacity_) Move(count);
  }
  // Puts `node` at `at`, from 0 to size().
  void Insert(std::size_t at, Node* node) {
    if (size_ == capacity_) Move(2 * std::size_t{capacity_});
    Node** nodes = data();
    std::memmove(nodes + at + 1, nodes + at, (size_ - at) * sizeof(Node*));
    nodes[at] = node;
    ++size_;
  }
  void Append(Node* node) { Insert(size_, node); }

 private:
  bool OnHeap() const { return capacity_ > 1; }
  Node** data() { return OnHeap() ? many_ : &one_; }
  Node* const* data() const { return OnHeap() ? many_ : &one_; }

  void Move(std::size_t capacity) {
    Node** moved = new Node*[capacity];
    std::copy(data(), data() + size_, moved);
    if (OnHeap()) delete[] many_;
    many_ = moved;
    capacity_ = static_cast<uint32_t>(capacity);
  }

  union {
    Node* one_ = nullptr;  // while capacity_ is 1
    Node** many_;          // after
  };
  uint32_t size_ = 0;
  uint32_t capacity_ = 1;
};

}  // namespace orvel::host
