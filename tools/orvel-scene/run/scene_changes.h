// What a step changed in the host's scene. After a step, only the nodes the
// host's call log shows were written to or given children, and the nodes
// the step made, are compared bit for bit with what they held before it:
// the values a write replaced are in the log, so the tool keeps no copy of
// the scene's values, and the cost follows what the step did, not the size
// of the scene.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/scene.h"
#include "tools/orvel-scene/run/node_names.h"
#include "tools/orvel-scene/run/step_report.h"

namespace orvel::scene_tool {

class SceneRecord {
 public:
  // Takes the nodes made so far as the scene before the next step. Call it
  // once the scene is built; Compare calls it after each step.
  void Catch(const host::Scene& scene) { size_ = scene.nodes().size(); }

  // Nodes whose values differ from the record, in the order they were made
  // (the hidden root, "(top level)", first when top-level nodes came), and
  // the sub-trees made since, each at its top copy. Only nodes named in
  // `calls` and those made since the record can have changed; `log` holds
  // the values the calls' writes replaced.
  void Compare(const host::Scene& scene, const SceneNames& names, const host::CallLog& log,
               std::vector<NodeChange>& changes, std::vector<CopyReport>& copies);

  // The nodes made before the step.
  std::size_t size() const { return size_; }

 private:
  std::size_t size_ = 0;
};

}  // namespace orvel::scene_tool
