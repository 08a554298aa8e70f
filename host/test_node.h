// A scene node as the host plays it: children and siblings, transforms,
// placements, pivots, axis scales, boxes and node lists, a Duplicate that can
// be told to fail, and every call logged. Positions of the table that the
// modules must never call are placeholders that record a fault.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "frame/host_interfaces.h"
#include "host/call_log.h"
#include "host/child_list.h"
#include "host/fenced_list.h"
#include "host/rare.h"

namespace orvel::host {

class Scene;

// How GetNextSibling answers on the last child of a list.
enum class SiblingEnd : uint8_t { kNull, kSelf };

// A list entry's interface pointer that refuses QueryInterface for SceneNode.
// kRefuse answers E_NOINTERFACE with null; kNullSuccess answers S_OK yet
// hands back null; kUntouched answers E_NOINTERFACE and leaves *out alone.
enum class Refusal : uint8_t { kRefuse, kNullSuccess, kUntouched };

class RefusingEntry final : public IUnknown {
 public:
  RefusingEntry(Scene& scene, Refusal refusal) : scene_(scene), refusal_(refusal) {}
  HRESULT ORVEL_STDCALL QueryInterface(const GUID* iid, void** out) override;
  uint32_t ORVEL_STDCALL AddRef() override;
  uint32_t ORVEL_STDCALL Release() override;
  int32_t queries = 0;
  int32_t references = 0;

 private:
  Scene& scene_;
  Refusal refusal_;
};

// How GetNodeList reports a node's list. The host stays honest: a count it
// writes never exceeds the array it hands over.
enum class ListReport : uint8_t {
  kEntries,          // count = number of entries
  kLeaveUnwritten,   // neither count nor list is written
  kNegativeCount,    // count = -1, list written
};

// Until given, a placement, frame or copy transform reads as the identity,
// a pivot as the origin, an axis scale as (1, 1, 1) and a box as all zeros.
inline constexpr NodeTransform kIdentityTransform{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 1};
inline constexpr Vector3 kOrigin{0, 0, 0};
inline constexpr Vector3 kUnitScale{1, 1, 1};
inline constexpr BoundingBox kZeroBox{0, 0, 0, 0, 0, 0};

using RareTransform = Rare<NodeTransform, kIdentityTransform>;
using RarePoint = Rare<Vector3, kOrigin>;
using RareScale = Rare<Vector3, kUnitScale>;
using RareBox = Rare<BoundingBox, kZeroBox>;

class TestNode final : public SceneNode {
 public:
  // `name` lives as long as the scene (see NameText).
  TestNode(Scene& scene, uint32_t id, std::string_view name);

  // -- SceneNode, in table order --
  HRESULT ORVEL_STDCALL QueryInterface(const GUID* iid, void** out) override;
  uint32_t ORVEL_STDCALL AddRef() override;
  uint32_t ORVEL_STDCALL Release() override;
  HRESULT ORVEL_STDCALL NodeSlot03() override { return Unexpected(3); }
  HRESULT ORVEL_STDCALL NodeSlot04() override { return Unexpected(4); }
  HRESULT ORVEL_STDCALL NodeSlot05() override { return Unexpected(5); }
  HRESULT ORVEL_STDCALL NodeSlot06() override { return Unexpected(6); }
  HRESULT ORVEL_STDCALL NodeSlot07() override { return Unexpected(7); }
  SceneNode* ORVEL_STDCALL GetFirstChild() override;
  SceneNode* ORVEL_STDCALL GetNextSibling() override;
  HRESULT ORVEL_STDCALL NodeSlot10() override { return Unexpected(10); }
  HRESULT ORVEL_STDCALL NodeSlot11() override { return Unexpected(11); }
  HRESULT ORVEL_STDCALL NodeSlot12() override { return Unexpected(12); }
  HRESULT ORVEL_STDCALL AddChild(SceneNode* child) override;
  HRESULT ORVEL_STDCALL NodeSlot14() override { return Unexpected(14); }
  HRESULT ORVEL_STDCALL NodeSlot15() override { return Unexpected(15); }
  HRESULT ORVEL_STDCALL InsertSibling(SceneNode* sibling) override;
  HRESULT ORVEL_STDCALL GetFrameTransform(NodeTransform* out) override;
  HRESULT ORVEL_STDCALL NodeSlot18() override { return Unexpected(18); }
  HRESULT ORVEL_STDCALL GetPlacement(NodeTransform* out) override;
  HRESULT ORVEL_STDCALL NodeSlot20() override { return Unexpected(20); }
  HRESULT ORVEL_STDCALL GetPivot(Vector3* out) override;
  HRESULT ORVEL_STDCALL SetPivot(const Vector3* pivot) override;
  HRESULT ORVEL_STDCALL NodeSlot23() override { return Unexpected(23); }
  HRESULT ORVEL_STDCALL PrepareChange() override;
  HRESULT ORVEL_STDCALL NodeSlot25() override { return Unexpected(25); }
  SceneNode* ORVEL_STDCALL Duplicate(int32_t mode) override;
  HRESULT ORVEL_STDCALL GetBoundingBox(BoundingBox* out, int32_t mode) override;
  HRESULT ORVEL_STDCALL BeginChange() override;
  HRESULT ORVEL_STDCALL EndChange() override;
  HRESULT ORVEL_STDCALL GetAxisScale(Vector3* out) override;
  HRESULT ORVEL_STDCALL NodeSlot31() override { return Unexpected(31); }
  HRESULT ORVEL_STDCALL NodeSlot32() override { return Unexpected(32); }
  HRESULT ORVEL_STDCALL NodeSlot33() override { return Unexpected(33); }
  HRESULT ORVEL_STDCALL NodeSlot34() override { return Unexpected(34); }
  HRESULT ORVEL_STDCALL NodeSlot35() override { return Unexpected(35); }
  HRESULT ORVEL_STDCALL NodeSlot36() override { return Unexpected(36); }
  HRESULT ORVEL_STDCALL NodeSlot37() override { return Unexpected(37); }
  HRESULT ORVEL_STDCALL GetTransform(NodeTransform* out) override;
  HRESULT ORVEL_STDCALL SetTransform(const NodeTransform* transform) override;
  HRESULT ORVEL_STDCALL NodeSlot40() override { return Unexpected(40); }
  HRESULT ORVEL_STDCALL SetPlacement(const NodeTransform* placement, int32_t mode) override;
  HRESULT ORVEL_STDCALL NodeSlot42() override { return Unexpected(42); }
  HRESULT ORVEL_STDCALL NodeSlot43() override { return Unexpected(43); }
  HRESULT ORVEL_STDCALL NodeSlot44() override { return Unexpected(44); }
  HRESULT ORVEL_STDCALL NodeSlot45() override { return Unexpected(45); }
  HRESULT ORVEL_STDCALL NodeSlot46() override { return Unexpected(46); }
  HRESULT ORVEL_STDCALL NodeSlot47() override { return Unexpected(47); }
  HRESULT ORVEL_STDCALL NodeSlot48() override { return Unexpected(48); }
  HRESULT ORVEL_STDCALL NodeSlot49() override { return Unexpected(49); }
  HRESULT ORVEL_STDCALL NodeSlot50() override { return Unexpected(50); }
  HRESULT ORVEL_STDCALL NodeSlot51() override { return Unexpected(51); }
  HRESULT ORVEL_STDCALL NodeSlot52() override { return Unexpected(52); }
  HRESULT ORVEL_STDCALL GetNodeList(int32_t* count, NodeListEntry** list) override;
  HRESULT ORVEL_STDCALL ReleaseNodeList() override;

  // -- the host's own view of the node --
  uint32_t id() const { return id_; }
  std::string_view name() const { return {name_, nameLength_}; }
  TestNode* parent() const { return parent_; }
  std::span<TestNode* const> children() const { return children_.view(); }
  // Room for `count` children, for a builder that knows how many are coming.
  void ReserveChildren(std::size_t count) { children_.Reserve(count); }
  // Where this node stands in its parent's children(); 0 for a top node.
  std::size_t indexInParent() const { return indexInParent_; }
  // The node Duplicate copied this one from; null for an original.
  TestNode* copyOf() const { return copyOf_; }
  // References handed out by QueryInterface/AddRef and not yet released.
  int32_t references() const { return references_; }
  // GetNodeList calls not yet matched by ReleaseNodeList.
  int32_t openLists() const { return lists_ ? lists_->open : 0; }

  // The node list GetNodeList reports. Use Scene::List... to fill it.
  std::span<const NodeListEntry> nodeList() const;
  std::vector<NodeListEntry>& EditNodeList() { return Lists().entries; }
  void SetListReport(ListReport report) { Lists().report = report; }

  NodeTransform transform{};  // GetTransform / SetTransform
  // One record for placement and transform: GetPlacement reads the
  // transform, and SetPlacement and SetTransform write it. Copies keep it.
  bool placementIsTransform = false;
  // GetFrameTransform reports the node's transform composed with its
  // parents' (the hidden root adds nothing) instead of frameTransform, so
  // that boxes combine where the nodes are. Copies keep it.
  bool frameFromTransforms = false;
  SiblingEnd siblingEnd = SiblingEnd::kNull;
  bool failDuplicate = false;
  // GetPlacement / SetPlacement, unless placementIsTransform; then it is
  // not kept, as the transform stands for it.
  RareTransform placement;
  RareTransform frameTransform;  // GetFrameTransform
  // The transform Duplicate gives the copy in place of this node's own: the
  // host decides what a copy starts with.
  RareTransform copyTransform;
  RarePoint pivot;
  RareScale axisScale;
  RareBox box;

 private:
  friend class Scene;
  // What few of a scene's nodes have or are asked for, apart from the node.
  struct NodeLists {
    std::vector<NodeListEntry> entries;
    // What GetNodeList hands out: a copy of entries, made on each call.
    FencedList handedOut;
    int32_t open = 0;
    ListReport report = ListReport::kEntries;
  };

  HRESULT Unexpected(int position);
  NodeTransform ComposedTransform() const;
  TestNode* Checked(SceneNode* node, const char* method);
  // The scene's node for a node argument of AddChild or InsertSibling, with
  // the call logged; null, with a fault, for a foreign node or one that is
  // already attached.
  TestNode* Attachable(SceneNode* node, Method method);
  // Hands out `value` and logs the call with it.
  template <typename Value>
  HRESULT Answer(Method method, const std::type_identity_t<Value>& value, Value* out);
  NodeLists& Lists();
  // Adds `change` to one of the node's balances (references, open lists),
  // which the scene counts while they are not zero.
  void Balance(int32_t& balance, int32_t change);

  Scene& scene_;
  std::unique_ptr<NodeLists> lists_;
  const char* name_;
  TestNode* parent_ = nullptr;
  ChildList<TestNode> children_;
  TestNode* copyOf_ = nullptr;
  uint32_t id_;
  uint32_t indexInParent_ = 0;
  uint32_t nameLength_;
  int32_t references_ = 0;
};

// The node's name, or "#<id>" for a nameless one; "null" for none.
std::string NodeLabel(const TestNode* node);

}  // namespace orvel::host
