// The nodes of one scene, made in blocks that hold many nodes each. A scene
// of millions of nodes would otherwise pay an allocation per node, in time
// and in the allocator's own bytes, and a table of every node's address to
// tell its nodes from any other pointer a module hands back. Here a pointer
// is one of its nodes when it falls on a node's start within a block, and
// the blocks are few enough that finding one is a short binary search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "frame/host_interfaces.h"
#include "host/test_node.h"

namespace orvel::host {

class NodeStore {
 public:
  NodeStore() = default;
  NodeStore(const NodeStore&) = delete;
  NodeStore& operator=(const NodeStore&) = delete;
  ~NodeStore();

  // A new node, constructed from `arguments`; it stays where it is for the
  // store's life.
  template <typename... Arguments>
  TestNode& Make(Arguments&&... arguments) {
    if (blocks_.empty() || blocks_.back().made == blocks_.back().room) AddBlock();
    Block& block = blocks_.back();
    TestNode* node = new (block.nodes + block.made) TestNode(std::forward<Arguments>(arguments)...);
    ++block.made;
    byId_.push_back(node);
    return *node;
  }

  // Every node, in the order made.
  const std::vector<TestNode*>& all() const { return byId_; }

  // The node `node` points at, or null when it points at none of these.
  TestNode* Find(const SceneNode* node) const;
  // The position in all() of `node`, which must be one of these, found from
  // its address alone: a reader of a large scene that holds a node's
  // children but reads nothing else of them saves a cache miss for each.
  std::size_t PositionOf(const TestNode* node) const;

 private:
  struct Block {
    TestNode* nodes;
    std::size_t room;
    std::size_t made;
    std::size_t first;  // the position in all() of nodes[0]
  };

  struct Start {
    uintptr_t address;  // of the block's room
    std::size_t block;  // its position in blocks_
  };

  // The block whose room holds `address`, or null.
  const Block* BlockAt(uintptr_t address) const;

  void AddBlock();

  std::vector<Block> blocks_;  // in the order made
  std::vector<Start> byStart_;  // by address
  std::vector<TestNode*> byId_;
  // The block found last: a module walks a sub-tree and a copy is made
  // node after node, so the next node asked for nearly always lies in it.
  mutable std::size_t lastFound_ = 0;
};

}  // namespace orvel::host
