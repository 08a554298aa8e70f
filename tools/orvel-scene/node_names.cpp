/*
 * Gives every host node a unique name in creation order, using a shared table of names already
 * taken. Copies are named after their source's final name.
 */
#include "tools/orvel-scene/node_names.h"

namespace orvel::scene_tool {

// For source "arm", this returns "arm'" if it is free, and otherwise tries "arm'2", "arm'3" and so
// on. The stored counter is left one past the name returned, so the next copy of "arm" starts the
// search there.
std::string NameTable::TakeCopyName(const std::string& source) {
  const std::string primed = source + "'";
  if (Take(primed)) return primed;
  uint64_t& next = next_.try_emplace(primed, 2).first->second;
  for (;; ++next) {
    std::string name = primed + std::to_string(next);
    if (Take(name)) {
      ++next;
      return name;
    }
  }
}

void SceneNames::Update(const host::Scene& scene) {
  const auto& nodes = scene.nodes();
  // This starts at names_.size(), so only nodes made since the last call are named, and names_
  // stays indexed by node id.
  for (std::size_t id = names_.size(); id < nodes.size(); ++id) {
    host::TestNode& node = *nodes[id];
    if (id == 0) {
      names_.emplace_back(kTopLevel);  // the hidden root; no step can name it
      continue;
    }
    const host::TestNode* source = node.copyOf();
    if (source != nullptr) {
      // The source's assigned name is used, so a copy of the copy "arm'" becomes "arm''".
      names_.push_back(table_.TakeCopyName(names_[source->id()]));
    } else {
      // Take's result is ignored: an original whose name repeats keeps it, and nodes_.emplace
      // leaves the first node under that name.
      table_.Take(node.name());
      names_.push_back(node.name());
    }
    nodes_.emplace(names_.back(), &node);
  }
}

host::TestNode* SceneNames::Find(const std::string& name) const {
  const auto found = nodes_.find(name);
  return found == nodes_.end() ? nullptr : found->second;
}

}  // namespace orvel::scene_tool
