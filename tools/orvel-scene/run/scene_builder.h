// The host's scene made from a checked description: top-level nodes in the
// order of the file, each node's children in the order listed, every value
// and node list as described. A node without a placement of its own has one
// record for placement and transform; one without a frame of its own
// reports its transform composed with its parents'. Nothing is logged.
// Returns the id of the node made for each described node, by position.
#pragma once

#include <cstdint>
#include <vector>

#include "host/scene.h"
#include "tools/orvel-scene/read/scene_description.h"

namespace orvel::scene_tool {

std::vector<uint32_t> BuildScene(const SceneDescription& description, host::Scene& scene);

}  // namespace orvel::scene_tool
