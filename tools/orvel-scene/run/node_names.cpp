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

bool NameTable::Take(std::string_view name, uint32_t node) {
  const auto position = static_cast<uint32_t>(ends_.size());
  if (index_.Insert(name, position, NameAt()) != NameIndex::kNone) return false;
  text_ += name;
  ends_.push_back(text_.size());
  nodes_.push_back(node);
  return true;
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
  // The name a node will ask for first, when it can be known ahead: a copy
  // of a node not yet named has to wait for its source's name.
  const auto firstChoice = [&](std::size_t id) -> std::optional<std::string> {
    const host::TestNode& node = *nodes[id];
    const host::TestNode* source = node.copyOf();
    if (source == nullptr) return std::string(node.name());
    if (source->id() < named_) return std::string(Of(*source)) + "'";
    return std::nullopt;
  };
  constexpr std::size_t kAhead = 16;
  for (std::size_t id = named_; id < nodes.size(); ++id, ++named_) {
    if (id + kAhead < nodes.size()) {
      if (const std::optional<std::string> ahead = firstChoice(id + kAhead)) table_.Prefetch(*ahead);
    }
    const host::TestNode& node = *nodes[id];
    if (id == 0) continue;  // the hidden root; no step can name it
    const host::TestNode* source = node.copyOf();
    if (source != nullptr) {
      table_.TakeCopyName(std::string(Of(*source)), static_cast<uint32_t>(id));
    } else if (!table_.Take(node.name(), static_cast<uint32_t>(id))) {
      // A scene read from a file has checked names; the names by id would
      // be off by one from here on.
      throw RunError("two nodes are named \"" + std::string(node.name()) + "\"");
    }
  }
}

host::TestNode* SceneNames::Find(const std::string& name) const {
  const std::optional<uint32_t> id = table_.Find(name);
  return id ? scene_->nodes()[*id] : nullptr;
}

}  // namespace orvel::scene_tool
