#include "tools/orvel-scene/run/node_names.h"

#include "tools/orvel-scene/read/input_error.h"
#include "tools/orvel-scene/run/list_room.h"

namespace orvel::scene_tool {

std::string_view NameTable::TakeCopyName(std::string_view source, uint32_t node) {
  // `source` may lie in text_, which taking a name can move.
  primed_.assign(source);
  primed_ += '\'';
  if (Take(primed_, node)) return NameAt(static_cast<uint32_t>(ends_.size() - 1));
  uint64_t& next = next_.try_emplace(primed_, 2).first->second;
  for (;; ++next) {
    if (Take(primed_ + std::to_string(next), node)) {
      ++next;
      return NameAt(static_cast<uint32_t>(ends_.size() - 1));
    }
  }
}

bool NameTable::Take(std::string_view name, uint32_t node) {
  const auto position = static_cast<uint32_t>(ends_.size());
  if (index_.Insert(name, position, NameAt()) != NameIndex::kNone) return false;
  TakeFiled(name, node);
  return true;
}

void NameTable::TakeFiled(std::string_view name, uint32_t node) {
  text_ += name;
  ends_.push_back(text_.size());
  nodes_.push_back(node);
}

std::optional<uint32_t> NameTable::Find(const std::string& name) const {
  const uint32_t found = index_.Find(name, NameAt());
  if (found == NameIndex::kNone) return std::nullopt;
  return nodes_[found];
}

void NameTable::Reserve(std::size_t count) {
  // The text's room grows as a string's does; a guess from the names so far
  // would take room again for every step.
  MakeRoom(ends_, count);
  MakeRoom(nodes_, count);
  index_.Reserve(count);
}

void SceneNames::Update(const host::Scene& scene) {
  scene_ = &scene;
  const auto& nodes = scene.nodes();
  table_.Reserve(nodes.size());
  // The slot of the name a node will ask for first is fetched some nodes
  // ahead, when the name can be known: a copy of a node not yet named has
  // to wait for its source's name.
  std::string ahead;
  const auto prefetch = [&](const host::TestNode& node) {
    const host::TestNode* source = node.copyOf();
    if (source == nullptr) {
      table_.Prefetch(node.name());
    } else if (source->id() < named_) {
      ahead.assign(Of(*source));
      ahead += '\'';
      table_.Prefetch(ahead);
    }
  };
  constexpr std::size_t kAhead = 16;
  for (std::size_t id = named_; id < nodes.size(); ++id, ++named_) {
    if (id + kAhead < nodes.size()) {
      prefetch(*nodes[id + kAhead]);
    }
    const host::TestNode& node = *nodes[id];
    if (id == 0) continue;  // the hidden root; no step can name it
    const host::TestNode* source = node.copyOf();
    if (source != nullptr) {
      table_.TakeCopyName(Of(*source), static_cast<uint32_t>(id));
    } else if (!table_.Take(node.name(), static_cast<uint32_t>(id))) {
      // A scene read from a file has checked names; the names by id would
      // be off by one from here on.
      throw RunError("two nodes are named \"" + std::string(node.name()) + "\"");
    }
  }
}

void SceneNames::Update(const host::Scene& scene, NameIndex filed, const std::vector<uint32_t>& ids) {
  const auto& nodes = scene.nodes();
  if (named_ != 0 || nodes.size() != ids.size() + 1) throw RunError("the scene's names are filed already");
  // The table's positions follow the ids, from the first node after the
  // hidden root.
  std::vector<uint32_t> positions(ids.size());
  for (std::size_t at = 0; at < ids.size(); ++at) positions[at] = ids[at] - 1;
  filed.Renumber(positions);
  table_.Adopt(std::move(filed));
  table_.Reserve(nodes.size());
  for (std::size_t id = 1; id < nodes.size(); ++id) table_.TakeFiled(nodes[id]->name(), static_cast<uint32_t>(id));
  scene_ = &scene;
  named_ = nodes.size();
}

host::TestNode* SceneNames::Find(const std::string& name) const {
  const std::optional<uint32_t> id = table_.Find(name);
  return id ? scene_->nodes()[*id] : nullptr;
}

}  // namespace orvel::scene_tool
