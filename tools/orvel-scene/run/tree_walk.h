// The one walk over the host's tree the tool makes, for listing, copying,
// drawing and saving: parents before children, children in order. A chain
// may be as deep as the scene is large, and a flat scene as wide, so the
// walk neither recurses nor keeps a stack: it climbs back through each
// node's parent and its place among the parent's children.
#pragma once

#include <cstddef>
#include <vector>

#include "host/scene.h"

namespace orvel::scene_tool {

// visit(node, depth) for each of `tops` (depth 0) and every node below.
// The tree must not change while it is walked.
template <typename Visit>
void WalkTree(const std::vector<host::TestNode*>& tops, Visit visit) {
  for (const host::TestNode* top : tops) {
    const host::TestNode* node = top;
    std::size_t depth = 0;
    for (;;) {
      visit(*node, depth);
      if (!node->children().empty()) {
        node = node->children().front();
        ++depth;
        continue;
      }
      // Up to the nearest node below `top` that has a next sibling.
      while (node != top) {
        const std::vector<host::TestNode*>& siblings = node->parent()->children();
        if (node->indexInParent() + 1 < siblings.size()) {
          node = siblings[node->indexInParent() + 1];
          break;
        }
        node = node->parent();
        --depth;
      }
      if (node == top) break;
    }
  }
}

}  // namespace orvel::scene_tool
