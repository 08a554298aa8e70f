#include "tools/orvel-scene/run/node_names.h"

#include "tools/orvel-scene/read/input_error.h"
#include "tools/orvel-scene/run/list_room.h"

namespace orvel::scene_tool {

std::string NameTable::TakeCopyName(const std::string& source, uint32_t node) {
  const std::string primed = source + "'";
  if (Take(primed, node)) return primed;
  uint64_t& next = next_.try_emplace(primed, 2).first->second;
  for (;; ++next) {
    std::string name = primed + std::to_string(next);
    if (Take(name, node)) {
      ++next;
      return name;
    }
  }
}

bool NameTable::Take(const std::string& name, uint32_t node) {
  const auto position = static_cast<uint32_t>(names_.size());
  if (index_.Insert(name, position, NameAt()) != NameIndex::kNone) return false;
  names_.push_back(name);
  nodes_.push_back(node);
  return true;
}

std::optional<uint32_t> NameTable::Find(const std::string& name) const {
  const uint32_t found = index_.Find(name, NameAt());
  if (found == NameIndex::kNone) return std::nullopt;
  return nodes_[found];
}

void NameTable::Reserve(std::size_t count) {
  MakeRoom(names_, count);
  MakeRoom(nodes_, count);
  index_.Reserve(count);
}

void SceneNames::Update(const host::Scene& scene) {
  const auto& nodes = scene.nodes();
  MakeRoom(nodes_, nodes.size());
  table_.Reserve(nodes.size());
  for (std::size_t id = nodes_.size(); id < nodes.size(); ++id) {
    host::TestNode& node = *nodes[id];
    nodes_.push_back(&node);
    if (id == 0) continue;  // the hidden root; no step can name it
    const host::TestNode* source = node.copyOf();
    if (source != nullptr) {
      table_.TakeCopyName(Of(*source), static_cast<uint32_t>(id));
    } else if (!table_.Take(node.name(), static_cast<uint32_t>(id))) {
      // A scene read from a file has checked names; the names by id would
      // be off by one from here on.
      throw RunError("two nodes are named \"" + node.name() + "\"");
    }
  }
}

host::TestNode* SceneNames::Find(const std::string& name) const {
  const std::optional<uint32_t> id = table_.Find(name);
  return id ? nodes_[*id] : nullptr;
}

}  // namespace orvel::scene_tool
