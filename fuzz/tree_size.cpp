#include "fuzz/tree_size.h"

#include <utility>
#include <vector>

namespace orvel::fuzz {

TreeSize MeasureTree(const host::TestNode& top) {
  // Iterative, so that a deep chain costs the harness no stack.
  TreeSize size{0, 0};
  std::vector<std::pair<const host::TestNode*, std::size_t>> pending{{&top, 0}};
  while (!pending.empty()) {
    const auto [node, level] = pending.back();
    pending.pop_back();
    ++size.nodes;
    if (level > size.depth) size.depth = level;
    for (const host::TestNode* child : node->children()) pending.emplace_back(child, level + 1);
  }
  return size;
}

}  // namespace orvel::fuzz
