/*
 * Allocates TestNodes in blocks that never move and maps a raw pointer back to its node. blocks_
 * keeps the blocks in creation order, each with the size byId_ had when the block was added, so
 * PositionOf can add that to the node's index within its block. byStart_ lists the same blocks
 * sorted by address for lookup, and BlockAt remembers its last hit. Find accepts only a pointer to
 * the SceneNode part of a node already constructed.
 */
#include "host/node_store.h"

#include <algorithm>
#include <new>

#include "host/large_pages.h"

namespace orvel::host {

namespace {

// Blocks start small, for the many small scenes of the tests, and double
// up to a size whose unused room is little beside a large scene.
constexpr std::size_t kFirstBlock = 16;
// Block sizes go 16, 32, 64 and so on up to 16384 nodes, and stay there.
constexpr std::size_t kLargestBlock = std::size_t{1} << 14;

uintptr_t Address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

}  // namespace

NodeStore::~NodeStore() {
  for (const Block& block : blocks_) {
    // Only the first `made` nodes were constructed; the room past them is raw memory.
    for (std::size_t i = 0; i < block.made; ++i) block.nodes[i].~TestNode();
    ::operator delete(block.nodes);
  }
}

void NodeStore::AddBlock() {
  const std::size_t room = blocks_.empty() ? kFirstBlock : std::min(2 * blocks_.back().room, kLargestBlock);
  // Raw memory with no constructors run; nodes are built into it later and counted in `made`.
  auto* nodes = static_cast<TestNode*>(::operator new(room * sizeof(TestNode)));
  PreferLargePages(nodes, room * sizeof(TestNode));
  blocks_.push_back({nodes, room, 0, byId_.size()});
  const Start start{Address(nodes), blocks_.size() - 1};
  // A new block can land at any address, so it is inserted at its sorted place and not appended.
  const auto at = std::upper_bound(byStart_.begin(), byStart_.end(), start,
                                   [](const Start& a, const Start& b) { return a.address < b.address; });
  byStart_.insert(at, start);
}

const NodeStore::Block* NodeStore::BlockAt(uintptr_t address) const {
  const auto holds = [address](const Block& block) {
    return address >= Address(block.nodes) && address < Address(block.nodes + block.room);
  };
  // Lookups in a row mostly fall in the same block, so the last hit is tried before the binary
  // search.
  if (lastFound_ < blocks_.size() && holds(blocks_[lastFound_])) return &blocks_[lastFound_];
  const auto after = std::upper_bound(byStart_.begin(), byStart_.end(), address,
                                      [](uintptr_t a, const Start& start) { return a < start.address; });
  // The address lies below every block's start.
  if (after == byStart_.begin()) return nullptr;
  const std::size_t found = (after - 1)->block;
  // The nearest start at or below the address can belong to a block that ends before it.
  if (!holds(blocks_[found])) return nullptr;
  lastFound_ = found;
  return &blocks_[found];
}

TestNode* NodeStore::Find(const SceneNode* node) const {
  if (node == nullptr) return nullptr;
  const uintptr_t address = Address(node);
  const Block* block = BlockAt(address);
  if (block == nullptr || block->made == 0) return nullptr;
  // The node's SceneNode part, where a module's pointer points.
  const uintptr_t first = Address(static_cast<const SceneNode*>(block->nodes));
  if (address < first) return nullptr;
  const uintptr_t offset = address - first;
  // An offset of 2 * sizeof(TestNode) gives index 2, which is accepted only when made is at least
  // 3; an offset that is not a whole multiple points inside a node.
  if (offset % sizeof(TestNode) != 0 || offset / sizeof(TestNode) >= block->made) return nullptr;
  return block->nodes + offset / sizeof(TestNode);
}

std::size_t NodeStore::PositionOf(const TestNode* node) const {
  const Block* block = BlockAt(Address(node));
  // `node` must lie in one of this store's blocks, since BlockAt's result is used without a check.
  return block->first + static_cast<std::size_t>(node - block->nodes);
}

}  // namespace orvel::host
