// The scene as it stands, in the scene format and without steps, so that a
// later run continues from it: every node under its name (copies under the
// names the run gave them), parents before children, top-level nodes in the
// scene's order, one node a line. A field is written when it differs from
// its default bit for bit, and every float so that it reads back to the
// same bits ("inf", "-inf" and "nan" as strings). A placement or frame is
// written only for a node that has one of its own. Writing what was read
// gives the same bytes again.
#pragma once

#include <string>

#include "host/scene.h"
#include "tools/orvel-scene/report/output_file.h"
#include "tools/orvel-scene/run/node_names.h"

namespace orvel::scene_tool {

std::string SceneText(const host::Scene& scene, const SceneNames& names);

// The same text, handed to `write` a piece at a time, so that the text of a
// scene of millions of nodes is never held whole beside the scene. Stops
// when `write` answers false.
void WriteSceneText(const host::Scene& scene, const SceneNames& names, const TextSink& write);

}  // namespace orvel::scene_tool
