#include "pivot/reference_point.h"

#include <cstdint>

#include "pivot/node_list_box.h"

namespace orvel::pivot {

namespace {

constexpr int32_t kNodesAhead = 8;
constexpr uintptr_t kCacheLine = 64;

// The host's nodes lie wherever its memory put them, seldom on a cache line
// of their own, so the head of a node, which the calls below read, often
// spans two lines. Asked for a few entries early, both arrive while the
// entries before are measured. A prefetch is only a hint: no address, null
// included, can make it fault. The second address is made as an integer, as
// a null node has no bytes beyond it to point at.
void PrefetchNodeHead(const IUnknown* node) {
  const uintptr_t head = reinterpret_cast<uintptr_t>(node);
  __builtin_prefetch(node);
  __builtin_prefetch(reinterpret_cast<const void*>(head + kCacheLine));
}

// The entry's own node with one reference for us, or null when it gives none.
SceneNode* QueryEntryNode(const NodeListEntry& entry) {
  if (entry.node == nullptr) return nullptr;
  // Preset, so that a host which fails without writing leaves null here.
  SceneNode* listed = nullptr;
  entry.node->QueryInterface(&kIidSceneNode, reinterpret_cast<void**>(&listed));
  return listed;
}

}  // namespace

Vector3 ReadReferencePoint(SceneNode* node) {
  // A host that leaves the count unwritten thus hands over an empty list.
  int32_t count = 0;
  NodeListEntry* list = nullptr;
  node->GetNodeList(&count, &list);

  NodeListBox combined = {};
  bool otherSeen = false;
  for (int32_t i = 0; i < count; ++i) {
    if (i + kNodesAhead < count) PrefetchNodeHead(list[i + kNodesAhead].node);
    SceneNode* listed = QueryEntryNode(list[i]);
    if (listed == nullptr) continue;
    NodeTransform frame = {};
    BoundingBox box = {};
    Vector3 axisScale = {};
    listed->GetFrameTransform(&frame);
    listed->GetBoundingBox(&box, 0);
    listed->GetAxisScale(&axisScale);
    EncloseEntryBox(combined, box, frame, axisScale);
    if (listed != node) otherSeen = true;
    listed->Release();
  }
  node->ReleaseNodeList();

  // The node's own box alone does not move its reference point off the origin.
  if (!otherSeen) return Vector3{0.0f, 0.0f, 0.0f};
  return CentreOf(combined);
}

}  // namespace orvel::pivot
