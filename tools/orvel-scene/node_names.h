// One name for every node, unique in every output. The scene's own nodes
// keep the names the file gives them. A copy takes its source's name with a
// prime ("arm'"); when that name is taken it takes the next free one of
// "arm'2", "arm'3", ..., and the copies of its descendants follow the same
// rule, each from its own source.
//
// Names are handed out in the order the host made the nodes, so a plan of
// the steps that copies the same sub-trees in the same order (StepPlan)
// comes to the same names as the run itself.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/scene.h"

namespace orvel::scene_tool {

class NameTable {
 public:
  // False when the name is taken already.
  bool Take(const std::string& name) { return taken_.insert(name).second; }
  bool Has(const std::string& name) const { return taken_.count(name) != 0; }
  // The name of a new copy of `source`, taken.
  std::string TakeCopyName(const std::string& source);

 private:
  std::unordered_set<std::string> taken_;
  // For each primed name, the suffix to try next, so that many copies of
  // one node cost no more than one each.
  std::unordered_map<std::string, uint64_t> next_;
};

// The names of the nodes of one host scene.
class SceneNames {
 public:
  // The hidden root's name in every output: it stands for the scene's list
  // of top-level nodes.
  static constexpr const char* kTopLevel = "(top level)";

  // Names every node the scene made since the last call: an original by the
  // name it was made with, a copy by the rule above.
  void Update(const host::Scene& scene);
  const std::string& Of(const host::TestNode& node) const { return names_[node.id()]; }
  // Null for a name no node has.
  host::TestNode* Find(const std::string& name) const;

 private:
  NameTable table_;
  std::vector<std::string> names_;  // by node id
  std::unordered_map<std::string, host::TestNode*> nodes_;
};

// The node a list entry names. The tool's scenes list only their own nodes
// (Scene::ListNode), so every entry is one.
inline const host::TestNode* ListedNode(const host::Scene& scene, const NodeListEntry& entry) {
  return scene.Own(static_cast<SceneNode*>(entry.node));
}

}  // namespace orvel::scene_tool
