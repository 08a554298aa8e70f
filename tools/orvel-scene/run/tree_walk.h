// The one walk over the host's tree the tool makes, for listing, copying,
// drawing and saving: parents before children, children in order, with an
// explicit stack, since a chain may be as deep as the scene is large.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "host/scene.h"

namespace orvel::scene_tool {

// visit(node, depth) for each of `tops` (depth 0) and every node below.
template <typename Visit>
void WalkTree(const std::vector<host::TestNode*>& tops, Visit visit) {
  std::vector<std::pair<const host::TestNode*, std::size_t>> pending;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) pending.emplace_back(*it, 0);
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    visit(*node, depth);
    const auto& children = node->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.emplace_back(*it, depth + 1);
  }
}

}  // namespace orvel::scene_tool
