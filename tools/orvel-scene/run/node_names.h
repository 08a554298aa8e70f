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
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/scene.h"
#include "tools/orvel-scene/read/name_index.h"

namespace orvel::scene_tool {

// Names taken so far, each with the number of the node that has it.
class NameTable {
 public:
  // False when the name is taken already.
  bool Take(std::string_view name, uint32_t node);
  // The name of a new copy of `source`, taken for `node`; kept until the
  // next name is taken.
  std::string_view TakeCopyName(std::string_view source, uint32_t node);
  std::optional<uint32_t> Find(const std::string& name) const;
  void Reserve(std::size_t count);
  // Takes over `index` as the index of the names taken so far and of those
  // then given to TakeFiled, each at the position it will be taken at.
  void Adopt(NameIndex index) { index_ = std::move(index); }
  // Takes a name that the adopted index files already.
  void TakeFiled(std::string_view name, uint32_t node);
  // See NameIndex::Prefetch.
  void Prefetch(std::string_view name) const { index_.Prefetch(name); }
  // The name taken `position`-th, from 0.
  std::string_view NameAt(uint32_t position) const {
    const std::size_t start = position == 0 ? 0 : ends_[position - 1];
    return {text_.data() + start, ends_[position] - start};
  }

 private:
  auto NameAt() const {
    return [this](uint32_t at) { return NameAt(at); };
  }

  // The names in the order taken, one after another, and where each ends:
  // a name of a few letters costs a few bytes more, where a string of its
  // own costs the size of a string and, when long, an allocation.
  std::string text_;
  std::vector<std::size_t> ends_;
  std::vector<uint32_t> nodes_;  // the node that took each
  NameIndex index_;                 // name -> position in names_
  // For each primed name, the suffix to try next, so that many copies of
  // one node cost no more than one each.
  std::unordered_map<std::string, uint64_t> next_;
  std::string primed_;  // the name a copy asks for first, kept for its room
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
  // The same for a scene just built (BuildScene) from a description whose
  // index of names is `filed`, and nothing made since: its names are known
  // to be unique and are not filed again. ids[position] is the id of the
  // node made for the description's node at that position.
  void Update(const host::Scene& scene, NameIndex filed, const std::vector<uint32_t>& ids);
  std::string_view Of(const host::TestNode& node) const { return OfId(node.id()); }
  std::string_view OfId(uint32_t id) const { return id == 0 ? std::string_view(kTopLevel) : table_.NameAt(id - 1); }
  // Null for a name no node has.
  host::TestNode* Find(const std::string& name) const;

 private:
  // Every node but the hidden root takes its name in the order of its id,
  // so the table's names, in the order taken, are the names by id.
  NameTable table_;
  const host::Scene* scene_ = nullptr;
  std::size_t named_ = 0;  // nodes named so far, the hidden root among them
};

// The node a list entry names. The tool's scenes list only their own nodes
// (Scene::ListNode), so every entry is one.
inline const host::TestNode* ListedNode(const host::Scene& scene, const NodeListEntry& entry) {
  return scene.Own(static_cast<SceneNode*>(entry.node));
}

// The names of the nodes `node` lists, in order.
inline std::vector<std::string> ListedNames(const host::Scene& scene, const host::TestNode& node, const SceneNames& names) {
  std::vector<std::string> listed;
  for (const NodeListEntry& entry : node.nodeList()) {
    if (const host::TestNode* own = ListedNode(scene, entry)) listed.emplace_back(names.Of(*own));
  }
  return listed;
}

}  // namespace orvel::scene_tool
