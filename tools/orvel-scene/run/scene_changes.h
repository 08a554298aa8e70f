// What a step changed in the host's scene. The tool keeps its own record of
// the values a module can write (transform, placement, pivot) and, after a
// step, compares bit for bit only the nodes the host's call log shows were
// written to or given children, and the nodes the step made: the cost
// follows what the step did, not the size of the scene.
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
  // Records every node made since the last call. Call it once the scene is
  // built, and after each step has been compared.
  void Catch(const host::Scene& scene);

  // Nodes whose values differ from the record, in the order they were made
  // (the hidden root, "(top level)", first when top-level nodes came), and
  // the sub-trees made since, each at its top copy. Only nodes named in
  // `calls` and those made since the record can have changed. Refreshes the
  // record of the nodes it compared.
  void Compare(const host::Scene& scene, const SceneNames& names, const std::vector<host::Call>& calls,
               std::vector<NodeChange>& changes, std::vector<CopyReport>& copies);

  // How many nodes the record holds: the nodes made before the step.
  std::size_t size() const { return values_.size(); }

 private:
  struct Values {
    NodeTransform transform;
    NodeTransform placement;
    Vector3 pivot;
  };
  static Values Of(const host::TestNode& node) { return {node.transform, node.placement, node.pivot}; }

  std::vector<Values> values_;  // by node id
};

}  // namespace orvel::scene_tool
