// The scenes a session builds, and the host's refusals of memory. The host
// stays honest: a node list's count never exceeds its array, and every node
// handed over is a node of the scene.
#include <cstdint>
#include <limits>
#include <vector>

#include "fuzz/invariant.h"
#include "fuzz/session.h"
#include "fuzz/session_grammar.h"

namespace orvel::fuzz {

namespace {

using host::TestNode;

// Large enough for deep chains (the mirror walk grows its store in blocks
// of doubling size past 48 levels), small enough that runs stay quick.
constexpr std::size_t kMaxSceneNodes = 4000;
// A chain reads a U16 modulo this, so one action adds at most 1200 nodes, one level each.
constexpr std::size_t kMaxChain = 1200;
// A list this long takes no more entries of any kind, but it can still be cleared or have its
// report changed.
constexpr std::size_t kMaxListEntries = 64;

// Numbers a transform's 13 floats: 0 to 8 the matrix, 9 to 11 the translation, and any higher
// index the uniform scale.
float& Element(NodeTransform& t, int i) {
  if (i < 9) return t.m[i];
  if (i == 9) return t.t.x;
  if (i == 10) return t.t.y;
  if (i == 11) return t.t.z;
  return t.s;
}

float& Element(Vector3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// 0 to 2 name the low corner, 3 to 5 the high one; any higher index lands on z1.
float& Element(BoundingBox& b, int i) {
  switch (i) {
    case 0: return b.x0;
    case 1: return b.y0;
    case 2: return b.z0;
    case 3: return b.x1;
    case 4: return b.y1;
    default: return b.z1;
  }
}

// The records of a node the input can write, in one numbering.
using namespace grammar;

// The three transforms have 13 elements, pivot and axis scale 3, and the box 6.
int ElementsOf(Record record) {
  switch (record) {
    case kPivot:
    case kAxisScale: return 3;
    case kBox: return 6;
    default: return 13;
  }
}

float& Element(TestNode& node, Record record, int i) {
  switch (record) {
    case kTransform: return Element(node.transform, i);
    case kPlacement: return Element(node.placement.Edit(), i);
    case kFrameTransform: return Element(node.frameTransform.Edit(), i);
    case kPivot: return Element(node.pivot.Edit(), i);
    case kAxisScale: return Element(node.axisScale.Edit(), i);
    default: return Element(node.box.Edit(), i);
  }
}

// Plain means identity for the three transforms, a zero pivot, unit axis scale and a box from -1
// to 1 on each axis.
void SetPlain(TestNode& node, Record record) {
  switch (record) {
    case kTransform: node.transform = host::IdentityTransform(); break;
    case kPlacement: node.placement = host::IdentityTransform(); break;
    case kFrameTransform: node.frameTransform = host::IdentityTransform(); break;
    case kPivot: node.pivot = Vector3{0, 0, 0}; break;
    case kAxisScale: node.axisScale = Vector3{1, 1, 1}; break;
    default: node.box = BoundingBox{-1, -1, -1, 1, 1, 1}; break;
  }
}

// A rotation by quarter turns with reflections: permuted unit rows, signed.
void SetTurn(NodeTransform& t, uint8_t choice) {
  // choice % 6 picks each row's unit column, and bits 3 to 5 negate rows 0 to 2: choice 9 picks
  // {1, 2, 0} and negates row 0, giving rows (0,-1,0), (0,0,1), (1,0,0).
  static constexpr int kPermutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  const int* columns = kPermutations[choice % 6];
  for (float& element : t.m) element = 0.0f;
  for (int row = 0; row < 3; ++row) t.m[3 * row + columns[row]] = (choice >> (3 + row)) & 1 ? -1.0f : 1.0f;
}

}  // namespace

TestNode* Session::PickNode() {
  // The hidden root is not a node of the scene the host hands over.
  const std::size_t count = scene_.nodes().size();
  // The U16 is read even when there is no node to pick, so later bytes keep their meaning; with 4
  // nodes a pick of 7 gives node 1 + 7 % 3 = 2.
  const uint16_t pick = input_.U16();
  if (count <= 1) return nullptr;
  return scene_.nodes()[1 + pick % (count - 1)];
}

void Session::AddNodes() {
  const uint8_t where = input_.Byte();
  // With bit 0 clear a node is picked, and if none exists the new nodes go to the top level
  // anyway.
  TestNode* parent = (where & kTopLevel) != 0 ? nullptr : PickNode();
  const uint8_t shape = input_.Byte() % kShapeCount;
  const uint8_t ends = input_.Byte() % kSiblingEndsCount;
  std::size_t count = 1;
  // One node reads no count; a chain reads a U16, and a fan or small tree reads a byte, for 1 to
  // 32 nodes.
  if (shape == kChain) count = 1 + input_.U16() % kMaxChain;
  if (shape >= kFan) count = 1 + input_.Byte() % 32;
  std::vector<TestNode*> made;
  // Adding stops at kMaxSceneNodes, so fewer nodes than the count may be made.
  for (std::size_t i = 0; i < count && scene_.nodes().size() < kMaxSceneNodes; ++i) {
    TestNode* under = parent;
    if (shape == kChain && !made.empty()) under = made.back();  // one level per node
    // In a small tree each new node after the first hangs under a node of this batch chosen by one
    // byte.
    if (shape == kSmallTree && !made.empty()) under = made[input_.Byte() % made.size()];
    TestNode& node = scene_.Add("", under);
    // Both ways a host may end a sibling list, or a mix of them.
    const bool self = ends == kEndSelf || (ends == kEndMixed && (scene_.nodes().size() & 1) != 0);
    node.siblingEnd = self ? host::SiblingEnd::kSelf : host::SiblingEnd::kNull;
    made.push_back(&node);
  }
  Note("AddNodes: %zu, shape %d", made.size(), shape);
}

void Session::SetNodeValue() {
  TestNode* node = PickNode();
  const uint8_t field = input_.Byte();
  const float value = input_.Float();
  // All arguments are read before the node is checked, so a missing node consumes the same bytes.
  if (node == nullptr) return;
  const auto record = static_cast<Record>(field % kRecordCount);
  // field % 6 picks the record and field / 6 the element, modulo its count: field 20 gives the
  // frame transform, element 3.
  Element(*node, record, (field / kRecordCount) % ElementsOf(record)) = value;
}

void Session::SetNodeRecord() {
  TestNode* node = PickNode();
  const auto record = static_cast<Record>(input_.Byte() % kRecordCount);
  const uint8_t pattern = input_.Byte() % kRecordPatternCount;
  if (node == nullptr) return;
  // Every pattern starts from the plain record, so values left from earlier edits never survive.
  SetPlain(*node, record);
  switch (pattern) {
    case kPlainRecord: break;
    case kSameValue: {
      const float value = input_.Float();
      for (int i = 0; i < ElementsOf(record); ++i) Element(*node, record, i) = value;
      break;
    }
    case kEveryValue:
      for (int i = 0; i < ElementsOf(record); ++i) Element(*node, record, i) = input_.Float();
      break;
    default:
      // Only the three transforms have 13 elements; the other records get alternating signs, a
      // pivot of v becoming (v, -v, v).
      if (ElementsOf(record) == 13) {
        NodeTransform& t = record == kTransform ? node->transform
                           : record == kPlacement ? node->placement.Edit()
                                                  : node->frameTransform.Edit();
        SetTurn(t, input_.Byte());
        t.t = Vector3{input_.Float(), input_.Float(), input_.Float()};
        t.s = input_.Float();
      } else {
        const float value = input_.Float();
        for (int i = 0; i < ElementsOf(record); ++i) Element(*node, record, i) = i % 2 == 0 ? value : -value;
      }
      break;
  }
}

void Session::EditNodeList() {
  TestNode* owner = PickNode();
  const uint8_t edit = input_.Byte() % kListEditCount;
  const uint8_t argument = input_.Byte();
  if (owner == nullptr) return;
  // Entries are refused only while the list is at or above kMaxListEntries; clearing and report
  // changes go through regardless.
  if (edit < kClearList && owner->nodeList().size() >= kMaxListEntries) return;
  switch (edit) {
    case kListNode:
      if (TestNode* listed = PickNode()) scene_.ListNode(*owner, *listed);
      break;
    case kListSelf: scene_.ListNode(*owner, *owner); break;
    case kListRefusing: {
      host::RefusingEntry& entry = scene_.ListRefusing(*owner, static_cast<host::Refusal>(argument % 3));
      // Keyed by the entry's own pointer, so a pivot run can tell a refusing entry in a list from
      // a real node.
      refusingEntries_.emplace(&entry, &entry);
      break;
    }
    // Appends an entry whose node pointer is null, so a run must skip it.
    case kListNull: owner->EditNodeList().push_back(NodeListEntry{}); break;
    case kClearList: owner->EditNodeList().clear(); break;
    default: owner->SetListReport(static_cast<host::ListReport>(argument % 3)); break;
  }
}

void Session::SetDuplicateFailure() {
  const uint8_t choice = input_.Byte() % kDuplicateFailureCount;
  if (choice == kToggleNodeFailure) {
    if (TestNode* node = PickNode()) node->failDuplicate = !node->failDuplicate;
  } else if (choice == kFailAfter) {
    // The next byte modulo 16 sets how many Duplicates succeed before failing; the other choice
    // raises the limit to the largest count.
    scene_.FailDuplicatesAfter(input_.Byte() % kFailAfterLimit);
  } else {
    scene_.FailDuplicatesAfter(std::numeric_limits<uint64_t>::max());
  }
}

void Session::SetHostPolicy() {
  Host& host = hosts_[PickHost()];
  auto& allocator = host.services->allocator();
  const uint8_t policy = input_.Byte() % kHostPolicyCount;
  const uint8_t argument = input_.Byte();
  switch (policy) {
    // The count starts from the requests already made: with 5 made and argument 2, the 8th request
    // is refused.
    case kRefuseNth: allocator.RefuseNth(allocator.requests() + 1 + argument % kRequestWindow); break;
    case kRefuseAfter: allocator.RefuseAfter(argument % kRequestWindow); break;
    case kRefuseAll: allocator.RefuseAll(); break;
    case kAllowAll: allocator.AllowAll(); break;
    default:
      // Heard at the host's next binding.
      host.refused[argument % 5] = true;
      host.services->Refuse(argument % 5);
      break;
  }
}

}  // namespace orvel::fuzz
