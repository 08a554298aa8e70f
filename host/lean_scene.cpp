/*
 * Implements the lean host's nodes as plain pointer links inside a vector that the scene reserves
 * once, so nodes never move. Source nodes come first and copies after them. InsertSibling records
 * what it changes, so RemoveCopies can restore the source links in reverse and then erase every
 * node past the sources.
 */
#include "host/lean_scene.h"

#include <cstdio>
#include <cstdlib>

#include "host/module_contract.h"

namespace orvel::host {

// Answers only the scene-node and unknown ids, and counts a reference on success.
HRESULT LeanNode::QueryInterface(const GUID* iid, void** out) {
  if (SameId(*iid, host::kIdSceneNode) || SameId(*iid, host::kIdUnknown)) {
    *out = static_cast<SceneNode*>(this);
    ++references;
    return hr::kOk;
  }
  *out = nullptr;
  return hr::kNoInterface;
}

// Every node a module hands back is one this scene made.
HRESULT LeanNode::AddChild(SceneNode* child) {
  // Appends in constant time through lastChild; the child's old sibling link is cleared so it ends
  // the list.
  auto* node = static_cast<LeanNode*>(child);
  node->parent = this;
  node->nextSibling = nullptr;
  if (lastChild != nullptr) {
    lastChild->nextSibling = node;
  } else {
    firstChild = node;
  }
  lastChild = node;
  return hr::kOk;
}

HRESULT LeanNode::InsertSibling(SceneNode* sibling) {
  auto* node = static_cast<LeanNode*>(sibling);
  // Recorded before linking, so the undo record holds the old next sibling and the parent's old
  // last child.
  scene_->NoteInsertBeside(*this);
  node->parent = parent;
  node->nextSibling = nextSibling;
  nextSibling = node;
  if (parent->lastChild == this) parent->lastChild = node;
  return hr::kOk;
}

SceneNode* LeanNode::Duplicate(int32_t) { return scene_->Duplicate(*this); }

HRESULT LeanNode::GetTransform(NodeTransform* out) {
  *out = transform;
  return hr::kOk;
}

HRESULT LeanNode::SetTransform(const NodeTransform* value) {
  transform = *value;
  return hr::kOk;
}

HRESULT LeanNode::GetPivot(Vector3* out) {
  *out = pivot;
  return hr::kOk;
}

HRESULT LeanNode::SetPivot(const Vector3* value) {
  pivot = *value;
  return hr::kOk;
}

HRESULT LeanNode::GetAxisScale(Vector3* out) {
  *out = axisScale;
  return hr::kOk;
}

HRESULT LeanNode::GetFrameTransform(NodeTransform* out) {
  *out = scene_->geometry(*this).frame;
  return hr::kOk;
}

HRESULT LeanNode::GetBoundingBox(BoundingBox* out, int32_t) {
  *out = scene_->geometry(*this).box;
  return hr::kOk;
}

HRESULT LeanNode::GetNodeList(int32_t* count, NodeListEntry** list) {
  std::vector<NodeListEntry>& entries = scene_->nodeList();
  *count = static_cast<int32_t>(entries.size());
  *list = entries.data();
  return hr::kOk;
}

LeanScene::LeanScene(std::size_t sources) {
  // Reserved once: nodes never move, so the pointers handed out stay valid.
  nodes_.reserve(1 + 2 * sources);
  // The hidden root, index 0, gives top-level nodes a parent for InsertSibling.
  nodes_.emplace_back(this, 0);
}

LeanNode& LeanScene::Add(LeanNode* parent) {
  // Every source must come before every copy, so that RemoveCopies can erase from sources_ onward;
  // growing past the reserved capacity would move every node.
  if (copies() != 0 || nodes_.size() == nodes_.capacity()) {
    std::fprintf(stderr, "LeanScene: a source node added after a copy or beyond the room reserved\n");
    std::abort();
  }
  LeanNode& node = nodes_.emplace_back(this, static_cast<uint32_t>(nodes_.size()));
  ++sources_;
  (parent != nullptr ? *parent : nodes_[0]).AddChild(&node);
  return node;
}

LeanNode* LeanScene::Duplicate(const LeanNode& source) {
  // Refuses rather than grow the vector, since growing would move every node already handed out.
  // Only the transform, pivot and axis scale are copied; links and references start fresh.
  if (nodes_.size() == nodes_.capacity()) return nullptr;
  LeanNode& copy = nodes_.emplace_back(this, static_cast<uint32_t>(nodes_.size()));
  copy.transform = source.transform;
  copy.pivot = source.pivot;
  copy.axisScale = source.axisScale;
  return &copy;
}

void LeanScene::NoteInsertBeside(LeanNode& source) {
  inserted_.push_back({&source, source.nextSibling, source.parent->lastChild});
}

void LeanScene::RemoveCopies() {
  // Reverse order restores the earliest record last. Take A followed by B: inserting C gives A,C,B
  // and inserting D gives A,D,C,B. Undoing sets A.next to C, then to B.
  for (auto undo = inserted_.rbegin(); undo != inserted_.rend(); ++undo) {
    undo->source->nextSibling = undo->nextSibling;
    undo->source->parent->lastChild = undo->parentLast;
  }
  inserted_.clear();
  nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(sources_), nodes_.end());
}

void LeanScene::ListNode(LeanNode& listed, const ListGeometry& geometry) {
  NodeListEntry entry = {};
  entry.node = &listed;
  list_.push_back(entry);
  // Grown to the listed node's index so that geometry() can index by it; unlisted indexes in
  // between hold value-initialized entries.
  if (geometry_.size() <= listed.index()) geometry_.resize(listed.index() + 1);
  geometry_[listed.index()] = geometry;
}

}  // namespace orvel::host
