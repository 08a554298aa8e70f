// The calls of the plain recursive sub-tree copy, worked out from the host's
// own view of the tree (children, sibling ends, the copies Duplicate made)
// rather than through SceneNode, to hold a mirror run's log against:
//
//   copy = source.Duplicate(1); null ends this level
//   source.InsertSibling(copy)                      top level only
//   source.GetFirstChild()
//   for each child: copy it the same way, insert clear;
//                   copy.AddChild(its copy)         only when there is one
//                   child.GetNextSibling()          null or itself ends the list
//
// A module that runs out of host memory for a deeper level leaves a child
// out before touching it: its calls then show only the GetNextSibling that
// moves past it. Worked out without recursion, so that a deep chain costs
// no stack.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/scene.h"

namespace orvel::test {

// Which copy Duplicate made of each node, for the copies made from the node
// with id `firstNewId` on (the copies of one run). Each source is copied at
// most once per run.
using CopyMap = std::unordered_map<const host::TestNode*, const host::TestNode*>;
CopyMap CopiesIn(const host::Scene& scene, uint32_t firstNewId = 0);

// The nodes a log shows a Duplicate call on.
using NodeSet = std::unordered_set<const host::TestNode*>;
NodeSet DuplicatedIn(const host::CallLog& log);

struct CopyCalls {
  std::vector<host::Call> calls;
  const host::TestNode* topCopy;  // null when the top Duplicate failed
  uint64_t childrenLeftOut;
};

// The calls of copying `top` with its sub-tree, the top copy placed beside
// it. With `duplicated`, a child that is not in it was left out; without,
// every child is copied (or its Duplicate fails).
CopyCalls RecursiveCopyCalls(const host::TestNode& top, const CopyMap& copies, const NodeSet* duplicated = nullptr);

// The same, followed by the calls of the mirror step on the top copy.
CopyCalls MirrorRunCalls(const host::TestNode& top, const CopyMap& copies, bool keepTranslation,
                         const NodeSet* duplicated = nullptr);

// Empty when `log` holds exactly `expected`; else where it departs, with
// the calls around it.
std::string FirstDifference(const host::CallLog& log, const std::vector<host::Call>& expected);

}  // namespace orvel::test
