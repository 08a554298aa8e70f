// The log of every call the modules make on a scene's nodes, with its
// arguments, so that tests compare exact call sequences and tools show them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/host_interfaces.h"

namespace orvel::host {

class TestNode;

enum class Method : uint8_t {
  kQueryInterface,
  kAddRef,
  kRelease,
  kGetFirstChild,
  kGetNextSibling,
  kAddChild,
  kInsertSibling,
  kGetFrameTransform,
  kGetPlacement,
  kGetPivot,
  kSetPivot,
  kPrepareChange,
  kDuplicate,
  kGetBoundingBox,
  kBeginChange,
  kEndChange,
  kGetAxisScale,
  kGetTransform,
  kSetTransform,
  kSetPlacement,
  kGetNodeList,
  kReleaseNodeList,
  kPlaceholder,
};

const char* MethodName(Method method);
// Whether the call changes a node the module was handed or found: SetPivot,
// SetTransform, SetPlacement, AddChild and InsertSibling.
bool IsWrite(Method method);

// One call made on a node. `other` is the node argument (AddChild,
// InsertSibling) or the node returned (Duplicate, GetFirstChild,
// GetNextSibling); `integer` is the integer argument, or the position of a
// placeholder; `value` indexes the scene's record of values passed to
// SetPivot, SetTransform and SetPlacement or handed back by the getters of
// those records, GetFrameTransform, GetAxisScale and GetBoundingBox (-1 for
// other calls).
struct Call {
  Method method;
  const TestNode* node;
  const TestNode* other;
  int32_t integer;
  int32_t value;

  bool operator==(const Call& c) const {
    return method == c.method && node == c.node && other == c.other && integer == c.integer;
  }
};

// The values a setter call received, or a getter handed back, as recorded
// by the log.
struct SetValue {
  NodeTransform transform;  // SetTransform, SetPlacement; GetTransform, GetPlacement, GetFrameTransform
  Vector3 vector;           // SetPivot; GetPivot, GetAxisScale
  BoundingBox box;          // GetBoundingBox
  // What a write replaced: the record SetTransform or SetPlacement wrote
  // (one record for both where the node keeps them as one), or the pivot
  // SetPivot wrote, as the node held it just before the call. A reader of
  // the log finds a step's changes from these without a copy of the scene.
  NodeTransform transformBefore;
  Vector3 vectorBefore;
};

class CallLog {
 public:
  bool enabled = true;
  // Only the calls that change a node (IsWrite) are logged: a reader that
  // looks for what changed keeps the log small while a module copies a
  // million nodes.
  bool writesOnly = false;
  // With writesOnly, the writes to nodes made since the reader last looked
  // (an id of at least this) are left out as well, but for InsertSibling,
  // which changes the children of the node it joins. Such a reader compares
  // what the nodes it knew held with what they hold now, and has nothing to
  // compare a new node with; and a module copying a million nodes attaches
  // each copy to the one above it.
  uint32_t newNodesFrom = UINT32_MAX;
  const std::vector<Call>& calls() const { return calls_; }
  const SetValue& value(const Call& call) const { return values_[static_cast<std::size_t>(call.value)]; }
  bool hasValue(const Call& call) const { return call.value >= 0; }
  void Clear() { calls_.clear(); values_.clear(); }
  // "lamp.SetPivot(5.5, 1, 1.5)", one line per call.
  std::string Describe(const Call& call) const;
  std::string DescribeAll() const;

  void Add(Method method, const TestNode* node, const TestNode* other = nullptr, int32_t integer = 0);
  void AddSet(Method method, const TestNode* node, const SetValue& value, int32_t integer = 0);

 private:
  bool Wanted(Method method, const TestNode* node) const;

  std::vector<Call> calls_;
  std::vector<SetValue> values_;
};

}  // namespace orvel::host
