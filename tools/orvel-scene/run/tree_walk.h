// The one walk over the host's tree the tool makes, for listing, copying,
// drawing and saving: parents before children, children in order. A chain
// may be as deep as the scene is large, and a list of children as long, so
// the walk does not recurse, and it keeps one entry for each node on the
// way down that has children still to visit: none for a chain or for a
// scene's top level, where a stack of every node pending would hold them
// all.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "host/scene.h"

namespace orvel::scene_tool {

// visit(node, depth) for each of `tops` (depth 0) and every node below.
// The tree must not change while it is walked.
template <typename Visit>
void WalkTree(std::span<host::TestNode* const> tops, Visit visit) {
  // A node's children from `next` on, still to visit, at `depth`.
  struct Rest {
    const host::TestNode* parent;
    std::size_t next;
    std::size_t depth;
  };
  std::vector<Rest> rests;
  for (const host::TestNode* top : tops) {
    const host::TestNode* node = top;
    std::size_t depth = 0;
    for (;;) {
      visit(*node, depth);
      const std::span<host::TestNode* const> children = node->children();
      if (!children.empty()) {
        if (children.size() > 1) rests.push_back({node, 1, depth + 1});
        node = children.front();
        ++depth;
        continue;
      }
      if (rests.empty()) break;
      Rest& rest = rests.back();
      const std::span<host::TestNode* const> siblings = rest.parent->children();
      node = siblings[rest.next];
      depth = rest.depth;
      if (++rest.next == siblings.size()) rests.pop_back();
    }
  }
}

// The same for `top` alone and every node below it.
template <typename Visit>
void WalkTree(host::TestNode* top, Visit visit) {
  host::TestNode* const tops[] = {top};
  WalkTree(std::span<host::TestNode* const>(tops), visit);
}

}  // namespace orvel::scene_tool
