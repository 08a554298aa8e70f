/*
 * Works out the expected call log of a recursive sub-tree copy from the host's test tree and
 * compares recorded logs against it. CopiesIn and DuplicatedIn gather the copies and Duplicate
 * targets a run left behind. RecursiveCopyCalls replays the copy with an explicit stack of Level
 * records, emitting calls in the module's order. MirrorRunCalls appends the mirror step on the top
 * copy. FirstDifference reports where a log departs from such a list.
 */
#include "tests/common/copy_model.h"

namespace orvel::test {

using host::Call;
using host::Method;
using host::TestNode;

namespace {

const TestNode* CopyOf(const TestNode& source, const CopyMap& copies) {
  auto found = copies.find(&source);
  return found == copies.end() ? nullptr : found->second;
}

const TestNode* FirstChild(const TestNode& node) { return node.children().empty() ? nullptr : node.children().front(); }

// What GetNextSibling on the i-th child of `parent` answers.
const TestNode* NextSibling(const TestNode& parent, std::size_t i) {
  const auto& children = parent.children();
  if (i + 1 < children.size()) return children[i + 1];
  // Past the last child the answer is null, or the child itself when its siblingEnd is kSelf.
  return children[i]->siblingEnd == host::SiblingEnd::kSelf ? children[i] : nullptr;
}

Call Made(Method method, const TestNode* node, const TestNode* other = nullptr, int32_t integer = 0) {
  return Call{method, node, other, integer, -1};
}

}  // namespace

CopyMap CopiesIn(const host::Scene& scene, uint32_t firstNewId) {
  CopyMap copies;
  for (const auto& node : scene.nodes()) {
    // Copies with ids below firstNewId belong to earlier runs and are skipped; emplace keeps the
    // first copy seen for a source.
    if (node->copyOf() != nullptr && node->id() >= firstNewId) copies.emplace(node->copyOf(), node);
  }
  return copies;
}

NodeSet DuplicatedIn(const host::CallLog& log) {
  NodeSet nodes;
  for (const Call& call : log.calls()) {
    if (call.method == Method::kDuplicate) nodes.insert(call.node);
  }
  return nodes;
}

CopyCalls RecursiveCopyCalls(const TestNode& top, const CopyMap& copies, const NodeSet* duplicated) {
  CopyCalls result{{}, CopyOf(top, copies), 0};
  std::vector<Call>& calls = result.calls;
  calls.push_back(Made(Method::kDuplicate, &top, result.topCopy, 1));
  // A failed top Duplicate ends the list after that single call.
  if (result.topCopy == nullptr) return result;
  calls.push_back(Made(Method::kInsertSibling, &top, result.topCopy));
  calls.push_back(Made(Method::kGetFirstChild, &top, FirstChild(top)));

  // A level being copied: its source, the copy, and the next child to copy.
  struct Level {
    const TestNode* source;
    const TestNode* copy;
    std::size_t next;
  };
  std::vector<Level> levels{{&top, result.topCopy, 0}};
  while (!levels.empty()) {
    // Only used before the push_back at the end of this pass, which can move the vector's
    // elements.
    Level& level = levels.back();
    // A level is done only after its whole sub-tree is copied, so AddChild follows the child's own
    // calls. For top with one leaf child c, this gives Duplicate(top), InsertSibling,
    // GetFirstChild, Duplicate(c), GetFirstChild(c), AddChild(topCopy, cCopy), GetNextSibling(c).
    if (level.next == level.source->children().size()) {
      const Level done = level;
      levels.pop_back();
      // The top copy was placed with InsertSibling, so finishing the top level adds no AddChild.
      if (levels.empty()) break;
      Level& parent = levels.back();
      calls.push_back(Made(Method::kAddChild, parent.copy, done.copy));
      calls.push_back(Made(Method::kGetNextSibling, done.source, NextSibling(*parent.source, parent.next)));
      ++parent.next;
      continue;
    }
    const TestNode& child = *level.source->children()[level.next];
    const TestNode* childCopy = nullptr;
    // A child missing from `duplicated` was left out before any Duplicate, so only GetNextSibling
    // moves past it.
    if (duplicated != nullptr && duplicated->count(&child) == 0) {
      ++result.childrenLeftOut;
    } else {
      childCopy = CopyOf(child, copies);
      calls.push_back(Made(Method::kDuplicate, &child, childCopy, 1));
    }
    // Reached both for a left-out child and for one whose Duplicate made no copy.
    if (childCopy == nullptr) {
      calls.push_back(Made(Method::kGetNextSibling, &child, NextSibling(*level.source, level.next)));
      ++level.next;
      continue;
    }
    calls.push_back(Made(Method::kGetFirstChild, &child, FirstChild(child)));
    levels.push_back({&child, childCopy, 0});
  }
  return result;
}

CopyCalls MirrorRunCalls(const TestNode& top, const CopyMap& copies, bool keepTranslation, const NodeSet* duplicated) {
  CopyCalls result = RecursiveCopyCalls(top, copies, duplicated);
  const TestNode* copy = result.topCopy;
  if (copy == nullptr) return result;
  result.calls.push_back(Made(Method::kGetPivot, &top));
  result.calls.push_back(Made(Method::kGetTransform, copy));
  // Without keepTranslation the source's transform and axis scale are also read before the copy's
  // transform is set.
  if (!keepTranslation) {
    result.calls.push_back(Made(Method::kGetTransform, &top));
    result.calls.push_back(Made(Method::kGetAxisScale, &top));
  }
  result.calls.push_back(Made(Method::kSetTransform, copy));
  return result;
}

std::string FirstDifference(const host::CallLog& log, const std::vector<Call>& expected) {
  const std::vector<Call>& actual = log.calls();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  // An empty string means the log matches exactly.
  if (at == actual.size() && at == expected.size()) return std::string();

  // Calls worked out here carry no recorded value for log.Describe to show.
  auto describe = [&log](const Call& call, bool made) {
    // Setter calls in the expected list carry no recorded value, so they are shown with "(...)".
    const bool setter = call.method == Method::kSetTransform || call.method == Method::kSetPivot ||
                        call.method == Method::kSetPlacement;
    if (made || !setter) return log.Describe(call);
    return host::NodeLabel(call.node) + "." + host::MethodName(call.method) + "(...)";
  };
  std::string text = "calls differ at " + std::to_string(at) + " of " + std::to_string(actual.size()) + " made, " +
                     std::to_string(expected.size()) + " expected\n";
  // Shows up to three calls either side of the first difference in each list.
  const std::size_t from = at >= 3 ? at - 3 : 0;
  for (std::size_t i = from; i < at + 3 && i < actual.size(); ++i) {
    text += std::string(i == at ? " >" : "  ") + " made     " + describe(actual[i], true) + "\n";
  }
  for (std::size_t i = from; i < at + 3 && i < expected.size(); ++i) {
    text += std::string(i == at ? " >" : "  ") + " expected " + describe(expected[i], false) + "\n";
  }
  return text;
}

}  // namespace orvel::test
