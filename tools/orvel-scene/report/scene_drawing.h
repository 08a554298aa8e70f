// The scene as it is drawn: each node's box and pivot carried into scene
// coordinates through its own transform composed with its parents' (a
// placement that is its own record is not drawn), the recorded point as it
// stands, and the planes across which a step mirrored its copies. Nodes
// whose coordinates are not finite are left out and named.
#pragma once

#include <cstddef>
#include <optional>
#include <set>

#include "host/scene.h"
#include "tools/orvel-scene/run/node_names.h"
#include "tools/orvel-scene/run/step_report.h"

namespace orvel::scene_tool {

// `changed` marks nodes the step changed. Nodes made at or after id
// `madeFrom` that copy an older node and hang below an older parent get the
// plane that maps their source onto them, when there is one.
DrawState CaptureDrawing(const host::Scene& scene, const SceneNames& names, const std::optional<RecordedPoint>& recorded,
                         const std::set<uint32_t>& changed, std::optional<std::size_t> madeFrom);

}  // namespace orvel::scene_tool
