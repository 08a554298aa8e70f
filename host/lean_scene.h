// A lean host: SceneNode answered from plain arrays, with no call log and no
// checks beyond what keeps its own memory sound. What a benchmark times on it
// is the module and the least a host can cost, not a test host's
// bookkeeping; and a test can grow a tree of millions of nodes on it.
//
// A LeanScene owns every node: a hidden root (so that InsertSibling works on
// a top-level node), the source nodes, and room for as many copies.
// Placement and transform are one record here; the pivot's node list, with
// each listed node's frame transform and box, is one array per scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/host_interfaces.h"

namespace orvel::host {

class LeanScene;

class LeanNode final : public SceneNode {
 public:
  LeanNode(LeanScene* scene, uint32_t index) : scene_(scene), index_(index) {}

  HRESULT ORVEL_STDCALL QueryInterface(const GUID* iid, void** out) override;
  uint32_t ORVEL_STDCALL AddRef() override { return static_cast<uint32_t>(++references); }
  uint32_t ORVEL_STDCALL Release() override { return static_cast<uint32_t>(--references); }

  SceneNode* ORVEL_STDCALL GetFirstChild() override { return firstChild; }
  SceneNode* ORVEL_STDCALL GetNextSibling() override { return nextSibling; }
  HRESULT ORVEL_STDCALL AddChild(SceneNode* child) override;
  HRESULT ORVEL_STDCALL InsertSibling(SceneNode* sibling) override;
  SceneNode* ORVEL_STDCALL Duplicate(int32_t mode) override;

  HRESULT ORVEL_STDCALL GetTransform(NodeTransform* out) override;
  HRESULT ORVEL_STDCALL SetTransform(const NodeTransform* transform) override;
  HRESULT ORVEL_STDCALL GetPlacement(NodeTransform* out) override { return GetTransform(out); }
  HRESULT ORVEL_STDCALL SetPlacement(const NodeTransform* placement, int32_t) override {
    return SetTransform(placement);
  }
  HRESULT ORVEL_STDCALL GetPivot(Vector3* out) override;
  HRESULT ORVEL_STDCALL SetPivot(const Vector3* value) override;
  HRESULT ORVEL_STDCALL GetAxisScale(Vector3* out) override;
  HRESULT ORVEL_STDCALL GetFrameTransform(NodeTransform* out) override;
  HRESULT ORVEL_STDCALL GetBoundingBox(BoundingBox* out, int32_t mode) override;
  HRESULT ORVEL_STDCALL BeginChange() override { return hr::kOk; }
  HRESULT ORVEL_STDCALL PrepareChange() override { return hr::kOk; }
  HRESULT ORVEL_STDCALL EndChange() override { return hr::kOk; }
  HRESULT ORVEL_STDCALL GetNodeList(int32_t* count, NodeListEntry** list) override;
  HRESULT ORVEL_STDCALL ReleaseNodeList() override { return hr::kOk; }

  HRESULT ORVEL_STDCALL NodeSlot03() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot04() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot05() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot06() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot07() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot10() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot11() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot12() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot14() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot15() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot18() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot20() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot23() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot25() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot31() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot32() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot33() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot34() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot35() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot36() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot37() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot40() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot42() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot43() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot44() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot45() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot46() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot47() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot48() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot49() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot50() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot51() override { return hr::kNotImplemented; }
  HRESULT ORVEL_STDCALL NodeSlot52() override { return hr::kNotImplemented; }

  uint32_t index() const { return index_; }

 private:
  // What the pivot's list reads of every listed node comes first, so that
  // a listed node costs one cache line.
  LeanScene* scene_;
  uint32_t index_;

 public:
  int32_t references = 0;
  Vector3 axisScale = {1, 1, 1};
  Vector3 pivot = {0, 0, 0};
  LeanNode* parent = nullptr;
  LeanNode* firstChild = nullptr;
  LeanNode* lastChild = nullptr;
  LeanNode* nextSibling = nullptr;
  NodeTransform transform = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 1};
};

// What GetFrameTransform and GetBoundingBox answer for a listed node.
struct ListGeometry {
  NodeTransform frame;
  BoundingBox box;
};

class LeanScene {
 public:
  // Room for `sources` nodes besides the root, and as many copies.
  explicit LeanScene(std::size_t sources);
  LeanScene(const LeanScene&) = delete;
  LeanScene& operator=(const LeanScene&) = delete;

  // A new source node, the last child of `parent` (of the root when null).
  LeanNode& Add(LeanNode* parent = nullptr);
  LeanNode& node(std::size_t index) { return nodes_[index]; }
  std::size_t sourceCount() const { return sources_; }
  // The first node added.
  LeanNode& top() { return nodes_[1]; }

  // A childless, unplaced copy of `source`; null once the room is used up.
  LeanNode* Duplicate(const LeanNode& source);
  std::size_t copies() const { return nodes_.size() - sources_; }
  // Every copy made, and what their InsertSibling calls changed in the
  // sources, undone: the scene is as it was before the first Duplicate.
  void RemoveCopies();
  // Called by InsertSibling before it links a copy beside a source node.
  void NoteInsertBeside(LeanNode& source);

  // Appends `listed` to the node list every node of this scene answers.
  void ListNode(LeanNode& listed, const ListGeometry& geometry);
  const ListGeometry& geometry(const LeanNode& listed) const { return geometry_[listed.index()]; }
  std::vector<NodeListEntry>& nodeList() { return list_; }

 private:
  struct InsertUndo {
    LeanNode* source;
    LeanNode* nextSibling;
    LeanNode* parentLast;
  };

  std::vector<LeanNode> nodes_;
  std::size_t sources_ = 1;
  std::vector<InsertUndo> inserted_;
  std::vector<NodeListEntry> list_;
  std::vector<ListGeometry> geometry_;
};

}  // namespace orvel::host
