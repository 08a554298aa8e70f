// The size and depth of the tree below a node, taken before a run changes
// the scene: for bounding the scenes a session builds, and for messages.
#pragma once

#include <cstddef>

#include "host/scene.h"

namespace orvel::fuzz {

struct TreeSize {
  std::size_t nodes;  // the top node included
  std::size_t depth;  // levels below the top: 0 for a childless node
};
TreeSize MeasureTree(const host::TestNode& top);

}  // namespace orvel::fuzz
