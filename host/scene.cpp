/*
 * Builds and inspects a scene. Each node is made through the NodeStore with the next id and a name
 * kept by names_, and Add links it under a parent or under the hidden root. Node-list entries are
 * appended to an owner's list, and refusing entries are held in refusing_ for the scene's life.
 * faults() joins the recorded faults with a sweep for unreleased references and open lists, which
 * runs only when balancesOff_ says some balance is off.
 */
#include "host/scene.h"

namespace orvel::host {

// The root is made first, so it takes id 0, and each later node's id is its position in nodes().
Scene::Scene() { root_ = &Make("(root)"); }

Scene::~Scene() = default;

TestNode& Scene::Make(std::string_view name) {
  // The id is read before the store makes the node, so it equals the new node's position: after
  // three nodes, the next gets id 3.
  const auto id = static_cast<uint32_t>(nodes_.all().size());
  return nodes_.Make(*this, id, names_.Keep(name));
}

TestNode& Scene::Add(std::string_view name, TestNode* parent) {
  TestNode& node = Make(name);
  TestNode* under = parent != nullptr ? parent : root_;
  node.parent_ = under;
  // The child count before the append is the new node's index, which GetNextSibling relies on.
  node.indexInParent_ = static_cast<uint32_t>(under->children_.size());
  under->children_.Append(&node);
  return node;
}

// A linear search in creation order, so with duplicate names the earliest node wins.
TestNode* Scene::Find(std::string_view name) const {
  for (TestNode* node : nodes_.all()) {
    if (node->name() == name) return node;
  }
  return nullptr;
}

void Scene::ListNode(TestNode& owner, TestNode& listed) {
  NodeListEntry entry{};
  entry.node = static_cast<SceneNode*>(&listed);
  owner.EditNodeList().push_back(entry);
}

RefusingEntry& Scene::ListRefusing(TestNode& owner, Refusal refusal) {
  refusing_.push_back(std::make_unique<RefusingEntry>(*this, refusal));
  NodeListEntry entry{};
  entry.node = refusing_.back().get();
  owner.EditNodeList().push_back(entry);
  return *refusing_.back();
}

TestNode* Scene::Own(SceneNode* node) const {
  return nodes_.Find(node);
}

std::vector<std::string> Scene::faults() const {
  std::vector<std::string> all = faults_;
  // Searched only when some balance is off: a scene of millions of nodes
  // nearly always has none.
  if (balancesOff_ != 0) {
    for (const TestNode* node : nodes_.all()) {
      if (node->references_ != 0) {
        all.push_back(NodeLabel(node) + ": " + std::to_string(node->references_) + " references not released");
      }
      if (node->openLists() != 0) {
        all.push_back(NodeLabel(node) + ": node list fetched " + std::to_string(node->openLists()) +
                      " more times than released");
      }
    }
  }
  // Refusing entries are checked on every call, because balancesOff_ does not count them.
  for (const auto& entry : refusing_) {
    if (entry->references != 0) all.push_back("a refusing list entry holds references");
  }
  return all;
}

NodeTransform IdentityTransform() { return kIdentityTransform; }

NodeTransform MakeTransform(const float (&m)[9], Vector3 t, float s) {
  NodeTransform result{};
  for (int i = 0; i < 9; ++i) result.m[i] = m[i];
  result.t = t;
  result.s = s;
  return result;
}

}  // namespace orvel::host
