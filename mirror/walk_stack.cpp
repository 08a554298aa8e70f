/*
 * Manages the blocks behind WalkStack's inline frames. ReserveBlock makes sure a block exists
 * beyond the current one, EnterNextBlock switches to it once Push finds the current array full,
 * and LeaveBlock goes back to the array below once Pop finds the current one empty. The destructor
 * frees the whole chain.
 */
#include "mirror/walk_stack.h"

#include <new>

#include "frame/host_binding.h"

namespace orvel::mirror {

WalkStack::~WalkStack() {
  Block* block = firstBlock_;
  while (block != nullptr) {
    Block* next = block->next;
    frame::HostFree(block);
    block = next;
  }
}

WalkStack::Block* WalkStack::NewBlock(uint32_t capacity, Block* previous) {
  // The frames follow the header in the same block; the header's size is a
  // multiple of a pointer's alignment, which is all a frame needs.
  static_assert(sizeof(Block) % alignof(WalkFrame) == 0);
  static_assert(sizeof(Block) + uint64_t{kMaxBlockLevels} * sizeof(WalkFrame) <= UINT32_MAX);
  // The cast cannot truncate, because capacity is at most kMaxBlockLevels and the assertion above
  // bounds that size.
  const uint32_t bytes = static_cast<uint32_t>(sizeof(Block) + capacity * sizeof(WalkFrame));
  void* memory = frame::HostAlloc(bytes);
  if (memory == nullptr) return nullptr;
  Block* block = new (memory) Block{previous, nullptr, nullptr, capacity};
  block->frames = reinterpret_cast<WalkFrame*>(block + 1);
  return block;
}

bool WalkStack::ReserveBlock() {
  Block* next = block_ != nullptr ? block_->next : firstBlock_;
  if (next != nullptr) return true;
  uint32_t capacity = kFirstBlockLevels;
  if (block_ != nullptr) {
    // Block sizes run 64, 128, and so on up to 8192, then 16384 for every later block.
    capacity = block_->capacity < kMaxBlockLevels / 2 ? block_->capacity * 2 : kMaxBlockLevels;
  }
  next = NewBlock(capacity, block_);
  if (next == nullptr) return false;
  if (block_ != nullptr) {
    block_->next = next;
  } else {
    firstBlock_ = next;
  }
  return true;
}

void WalkStack::EnterNextBlock() {
  block_ = block_ != nullptr ? block_->next : firstBlock_;
  base_ = block_->frames;
  limit_ = base_ + block_->capacity;
  top_ = base_;
}

void WalkStack::LeaveBlock() {
  block_ = block_->previous;
  if (block_ != nullptr) {
    base_ = block_->frames;
    limit_ = base_ + block_->capacity;
  } else {
    base_ = inline_;
    limit_ = inline_ + kInlineLevels;
  }
  // A block is entered only when the array below is full, so on the way back that array is full
  // again and the next Pop takes its last frame.
  top_ = limit_;
}

}  // namespace orvel::mirror
