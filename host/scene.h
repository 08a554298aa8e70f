// A real scene graph for the host's SceneNode fakes: the nodes, the call log
// they share, the faults they saw, and whether a node argument is one of them.
//
// Every node belongs to its Scene and lives as long as it. A hidden root
// holds the top-level nodes, so that InsertSibling works at every level.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/host_interfaces.h"
#include "host/call_log.h"
#include "host/name_text.h"
#include "host/node_store.h"
#include "host/test_node.h"

namespace orvel::host {

class Scene {
 public:
  Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  // A new top-level node, or a new last child of `parent`. Neither is logged.
  TestNode& Add(std::string_view name, TestNode* parent = nullptr);
  // The hidden root; its children are the top-level nodes.
  TestNode& root() { return *root_; }
  // All nodes ever made, originals and copies, in order of creation: a
  // node's id is its position.
  const std::vector<TestNode*>& nodes() const { return nodes_.all(); }
  TestNode* Find(std::string_view name) const;
  // node->id(), without reading the node (see NodeStore::PositionOf).
  uint32_t IdOf(const TestNode* node) const { return static_cast<uint32_t>(nodes_.PositionOf(node)); }

  // Node-list entries.
  void ListNode(TestNode& owner, TestNode& listed);
  RefusingEntry& ListRefusing(TestNode& owner, Refusal refusal);

  // Duplicate fails on every node once `n` more copies have been made (0:
  // at once); until this is called it never does. Per-node failures are
  // TestNode::failDuplicate.
  void FailDuplicatesAfter(uint64_t n) { duplicatesLeft_ = n; duplicateLimit_ = true; }
  uint64_t duplicates() const { return duplicates_; }

  CallLog& log() { return log_; }
  const CallLog& log() const { return log_; }

  // Placeholder calls, misuse (null or foreign node arguments, a node
  // attached twice, a list released more than fetched), and unbalanced
  // references, one line each. Empty for a well-behaved module.
  std::vector<std::string> faults() const;
  void Fault(std::string what) { faults_.push_back(std::move(what)); }

  // Turns a node argument back into the scene's node; null for a pointer the
  // scene never made.
  TestNode* Own(SceneNode* node) const;

 private:
  friend class TestNode;
  TestNode& Make(std::string_view name);

  NameText names_;
  NodeStore nodes_;
  std::deque<std::unique_ptr<RefusingEntry>> refusing_;
  TestNode* root_ = nullptr;
  CallLog log_;
  uint64_t duplicates_ = 0;
  uint64_t duplicatesLeft_ = 0;
  bool duplicateLimit_ = false;
  std::vector<std::string> faults_;
  // How many of the nodes' balances of references and open lists are not
  // zero (TestNode::Balance).
  int64_t balancesOff_ = 0;
};

// Transforms for building scenes.
NodeTransform IdentityTransform();
NodeTransform MakeTransform(const float (&m)[9], Vector3 t, float s);

}  // namespace orvel::host
