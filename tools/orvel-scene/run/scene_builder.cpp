#include "tools/orvel-scene/run/scene_builder.h"

#include <utility>

namespace orvel::scene_tool {

void BuildScene(const SceneDescription& description, host::Scene& scene) {
  std::vector<host::TestNode*> made(description.nodes.size(), nullptr);
  // Parents before children, each list in its order, without recursion:
  // the stack holds (node, parent) still to be made, last first.
  std::vector<std::pair<std::size_t, host::TestNode*>> pending;
  const std::vector<const NodeDescription*> top = description.TopLevel();
  for (auto it = top.rbegin(); it != top.rend(); ++it) {
    pending.emplace_back(static_cast<std::size_t>(*it - description.nodes.data()), nullptr);
  }
  while (!pending.empty()) {
    const auto [at, parent] = pending.back();
    pending.pop_back();
    const NodeDescription& node = description.nodes[at];
    host::TestNode& added = scene.Add(node.name, parent);
    added.transform = node.transform;
    added.placement = node.placementGiven ? node.placement : node.transform;
    added.placementIsTransform = !node.placementGiven;
    added.frameTransform = node.frame;
    added.frameFromTransforms = !node.frameGiven;
    added.pivot = node.pivot;
    added.axisScale = node.axisScale;
    added.box = node.box;
    made[at] = &added;
    for (auto child = node.childAt.rbegin(); child != node.childAt.rend(); ++child) pending.emplace_back(*child, &added);
  }
  // Lists may name nodes made later than their owner, so they come last.
  for (std::size_t n = 0; n < description.nodes.size(); ++n) {
    for (std::size_t listed : description.nodes[n].listAt) scene.ListNode(*made[n], *made[listed]);
  }
  scene.log().Clear();
}

}  // namespace orvel::scene_tool
