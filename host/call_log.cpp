/*
 * Logs calls made on a scene's nodes and turns them into readable text. Add and AddSet both filter
 * through Wanted before appending to calls_. AddSet also appends the values it was given to
 * values_ and stores their index in the call, so the two vectors grow in step and Clear empties
 * both. Describe formats one call according to its method, and DescribeAll joins every logged
 * call, one per line.
 */
#include "host/call_log.h"

#include <cstdio>

#include "host/test_node.h"

namespace orvel::host {

namespace {

// The buffer is a fixed 96 bytes; snprintf truncates longer text rather than writing past it.
std::string Format(const char* format, double a, double b, double c) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

std::string Describe(const Vector3& v) { return Format("%.9g, %.9g, %.9g", v.x, v.y, v.z); }

// Prints the nine matrix elements with a comma before each but the first, then the translation and
// the scale: an identity record reads m=(1, 0, 0, 0, 1, 0, 0, 0, 1) t=(0, 0, 0) s=1.
std::string Describe(const NodeTransform& t) {
  std::string text = "m=(";
  for (int i = 0; i < 9; ++i) {
    char element[24];
    std::snprintf(element, sizeof element, i == 0 ? "%.9g" : ", %.9g", t.m[i]);
    text += element;
  }
  char rest[96];
  std::snprintf(rest, sizeof rest, ") t=(%.9g, %.9g, %.9g) s=%.9g", t.t.x, t.t.y, t.t.z, t.s);
  return text + rest;
}

}  // namespace

const char* MethodName(Method method) {
  switch (method) {
    case Method::kQueryInterface: return "QueryInterface";
    case Method::kAddRef: return "AddRef";
    case Method::kRelease: return "Release";
    case Method::kGetFirstChild: return "GetFirstChild";
    case Method::kGetNextSibling: return "GetNextSibling";
    case Method::kAddChild: return "AddChild";
    case Method::kInsertSibling: return "InsertSibling";
    case Method::kGetFrameTransform: return "GetFrameTransform";
    case Method::kGetPlacement: return "GetPlacement";
    case Method::kGetPivot: return "GetPivot";
    case Method::kSetPivot: return "SetPivot";
    case Method::kPrepareChange: return "PrepareChange";
    case Method::kDuplicate: return "Duplicate";
    case Method::kGetBoundingBox: return "GetBoundingBox";
    case Method::kBeginChange: return "BeginChange";
    case Method::kEndChange: return "EndChange";
    case Method::kGetAxisScale: return "GetAxisScale";
    case Method::kGetTransform: return "GetTransform";
    case Method::kSetTransform: return "SetTransform";
    case Method::kSetPlacement: return "SetPlacement";
    case Method::kGetNodeList: return "GetNodeList";
    case Method::kReleaseNodeList: return "ReleaseNodeList";
    case Method::kPlaceholder: return "Placeholder";
  }
  // Reached only for a value outside the enumerators, such as one cast from a stray integer, since
  // every enumerator returns above.
  return "?";
}

bool IsWrite(Method method) {
  switch (method) {
    case Method::kSetPivot:
    case Method::kSetTransform:
    case Method::kSetPlacement:
    case Method::kAddChild:
    case Method::kInsertSibling:
      return true;
    default:
      return false;
  }
}

// Filters in order: disabled keeps nothing, and without writesOnly everything is kept. With
// writesOnly only writes are kept, and of those InsertSibling always, a null node always, and
// otherwise only nodes whose id is below newNodesFrom. With newNodesFrom 10, SetPivot on id 3 is
// kept and on id 12 dropped.
bool CallLog::Wanted(Method method, const TestNode* node) const {
  if (!enabled) return false;
  if (!writesOnly) return true;
  if (!IsWrite(method)) return false;
  return method == Method::kInsertSibling || node == nullptr || node->id() < newNodesFrom;
}

void CallLog::Add(Method method, const TestNode* node, const TestNode* other, int32_t integer) {
  if (Wanted(method, node)) calls_.push_back(Call{method, node, other, integer, -1});
}

void CallLog::AddSet(Method method, const TestNode* node, const SetValue& value, int32_t integer) {
  if (!Wanted(method, node)) return;
  // The index is taken before the push, so it names the value pushed on the next line.
  calls_.push_back(Call{method, node, nullptr, integer, static_cast<int32_t>(values_.size())});
  values_.push_back(value);
}

std::string CallLog::Describe(const Call& call) const {
  std::string text = NodeLabel(call.node) + "." + MethodName(call.method) + "(";
  switch (call.method) {
    case Method::kAddChild:
    case Method::kInsertSibling:
      text += NodeLabel(call.other) + ")";
      break;
    case Method::kDuplicate:
      text += std::to_string(call.integer) + ") -> " + NodeLabel(call.other);
      break;
    case Method::kGetFirstChild:
    case Method::kGetNextSibling:
      text += ") -> " + NodeLabel(call.other);
      break;
    case Method::kGetBoundingBox:
      text += std::to_string(call.integer) + ")";
      break;
    case Method::kGetNodeList:
      text += ") -> " + std::to_string(call.integer);
      break;
    case Method::kPlaceholder:
      text += "position " + std::to_string(call.integer) + ")";
      break;
    // These three cases read value(call), so they expect calls logged through AddSet.
    case Method::kSetPivot:
      text += host::Describe(value(call).vector) + ")";
      break;
    case Method::kSetTransform:
      text += host::Describe(value(call).transform) + ")";
      break;
    case Method::kSetPlacement:
      text += host::Describe(value(call).transform) + ", " + std::to_string(call.integer) + ")";
      break;
    default:
      text += ")";
      break;
  }
  return text;
}

std::string CallLog::DescribeAll() const {
  std::string text;
  for (const Call& call : calls_) text += Describe(call) + "\n";
  return text;
}

}  // namespace orvel::host
