// The working state of the sub-tree walk: one frame per ancestor level of
// the child in hand, kept off the call stack so that the depth of a
// hierarchy is bounded by host memory and not by the host thread's stack.
//
// The first kInlineLevels frames live inside the object itself, so a walk
// over an ordinary tree asks the host for nothing. Deeper levels go into
// blocks from HostAlloc, each twice the size of the one before up to a cap,
// chained so that growing never copies frames. The cap keeps every block
// well below 512 KiB: from there on a Windows heap no longer reuses freed
// memory but maps fresh pages from the system for each request, and unmaps
// them at its release, so that every deep walk would fault in every page.
// A block, once had, is kept for the rest of the walk: a walk that keeps
// crossing a block boundary does not allocate again. All blocks go back to
// the host when the stack is destroyed.
//
// Push, Pop and ReserveNext run once per node of the tree, so their common
// case is inline here; only crossing into or out of a block leaves it.
#pragma once

#include <cstdint>

#include "frame/host_interfaces.h"

namespace orvel::mirror {

// One level of the walk: the children of some source node are being copied,
// `child` is the one in hand, and `parentCopy` is the copy they attach to.
struct WalkFrame {
  SceneNode* parentCopy;
  SceneNode* child;
};

class WalkStack {
 public:
  static constexpr uint32_t kInlineLevels = 48;
  static constexpr uint32_t kFirstBlockLevels = 64;
  static constexpr uint32_t kMaxBlockLevels = 1u << 14;

  WalkStack() = default;
  WalkStack(const WalkStack&) = delete;
  WalkStack& operator=(const WalkStack&) = delete;
  ~WalkStack();

  bool empty() const { return top_ == inline_; }

  // Makes sure the next Push has a place; false when the host refuses the
  // memory for it. Asked again at the next call after a refusal.
  bool ReserveNext() { return top_ != limit_ || ReserveBlock(); }
  // Only after a ReserveNext that answered true.
  void Push(const WalkFrame& frame) {
    if (top_ == limit_) EnterNextBlock();
    *top_++ = frame;
  }
  // Only on a stack that is not empty.
  WalkFrame Pop() {
    if (top_ == base_) LeaveBlock();
    return *--top_;
  }

 private:
  struct Block {
    Block* previous;
    Block* next;
    WalkFrame* frames;
    uint32_t capacity;
  };

  static Block* NewBlock(uint32_t capacity, Block* previous);
  bool ReserveBlock();
  void EnterNextBlock();
  void LeaveBlock();

  WalkFrame inline_[kInlineLevels];
  // The array that holds the top frame: inline_, or the frames of `block_`.
  // A block entered stays current until a Pop finds it empty, so a walk
  // that goes up and down across its first frame does not switch arrays.
  WalkFrame* base_ = inline_;
  WalkFrame* limit_ = inline_ + kInlineLevels;
  // One past the top frame, in [base_, limit_].
  WalkFrame* top_ = inline_;
  // The block of base_; null while it is inline_.
  Block* block_ = nullptr;
  Block* firstBlock_ = nullptr;
};

}  // namespace orvel::mirror
