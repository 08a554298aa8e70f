// Hierarchies far deeper or wider than any scene an artist builds by hand:
// the copy must be complete whatever the depth and whatever the stack of the
// calling thread, and a host that runs out of memory must get back a copy
// that is a consistent part of the source, with every block returned.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/lean_scene.h"
#include "tests/mirror/small_stack_thread.h"
#include "tests/mirror/twinflip_fixture.h"

namespace orvel::mirror_test {
namespace {

using host::TestNode;

// A chain of `depth` nodes below `top`, the nodes unnamed to keep the scene
// small. Returns the chain's nodes from the top down.
std::vector<TestNode*> BuildChain(host::Scene& scene, TestNode& top, std::size_t depth) {
  std::vector<TestNode*> chain{&top};
  chain.reserve(depth + 1);
  for (std::size_t i = 0; i < depth; ++i) chain.push_back(&scene.Add("", chain.back()));
  return chain;
}

// How many levels below `copy` copy the chain, level by level; stops at the
// first level that is not a lone copy of the chain's node there.
std::size_t CopiedLevels(const TestNode& copy, const std::vector<TestNode*>& chain) {
  const TestNode* at = &copy;
  std::size_t level = 0;
  while (at->children().size() == 1 && level + 1 < chain.size() && at->children()[0]->copyOf() == chain[level + 1]) {
    at = at->children()[0];
    ++level;
  }
  return at->children().empty() ? level : SIZE_MAX;
}

using DeepAndWideTest = TwinflipTest;

TEST_F(DeepAndWideTest, MillionDeepChainOnA256KiBStack) {
  constexpr std::size_t kDepth = 1000000;
  scene_.log().enabled = false;
  TestNode& top = scene_.Add("top");
  const std::vector<TestNode*> chain = BuildChain(scene_, top, kDepth);
  const uint64_t requestsBefore = services_.allocator().requests();

  bool result = false;
  ASSERT_TRUE(ExecuteOnSmallStack(256 * 1024, object_, &top, &result));
  EXPECT_TRUE(result);

  const TestNode* copy = CopyBeside(top);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(CopiedLevels(*copy, chain), kDepth);
  EXPECT_EQ(scene_.duplicates(), kDepth + 1);
  // The walk's storage grows geometrically up to blocks of 2^14 levels:
  // some seventy blocks for a million levels, not one per level or per few.
  EXPECT_LE(services_.allocator().requests() - requestsBefore, 70u);
  EXPECT_EQ(services_.allocator().liveBlocks(), 2u) << "only the factory and the object";
}

TEST_F(DeepAndWideTest, HundredThousandChildrenInOrder) {
  constexpr std::size_t kChildren = 100000;
  scene_.log().enabled = false;
  TestNode& top = scene_.Add("top");
  for (std::size_t i = 0; i < kChildren; ++i) scene_.Add("", &top);
  top.children().back()->siblingEnd = host::SiblingEnd::kSelf;
  const uint64_t requestsBefore = services_.allocator().requests();

  ASSERT_TRUE(Run(&top));
  const TestNode* copy = CopyBeside(top);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->children().size(), kChildren);
  for (std::size_t i = 0; i < kChildren; ++i) {
    ASSERT_EQ(copy->children()[i]->copyOf(), top.children()[i]) << "child " << i;
  }
  EXPECT_EQ(services_.allocator().requests(), requestsBefore) << "one level needs no host memory";
}

TEST_F(DeepAndWideTest, OrdinaryTreesNeedNoHostMemory) {
  // Three dozen levels, each node with three children of which the first
  // carries the depth on.
  TestNode& top = scene_.Add("top");
  TestNode* at = &top;
  for (int level = 0; level < 36; ++level) {
    TestNode* next = &scene_.Add("", at);
    scene_.Add("", at);
    scene_.Add("", at);
    at = next;
  }
  const uint64_t requestsBefore = services_.allocator().requests();
  ASSERT_TRUE(Run(&top));
  EXPECT_EQ(scene_.duplicates(), 1u + 36 * 3);
  EXPECT_EQ(services_.allocator().requests(), requestsBefore);
}

// The walk keeps the ancestors of the node in hand: 48 of them inside its
// own object, then blocks from the host of 64 levels, 128, 256, ... So a
// chain 48 levels deep asks for nothing, and the 49th, 113th and 241st levels
// each cost one more block, twice the levels of the one before. What the host
// sees is when it is asked and for how much.
TEST_F(DeepAndWideTest, WalkAsksForBlocksOnlyAtTheDepthsOfItsDesign) {
  struct Expected {
    std::size_t depth;
    uint64_t requests;
  };
  const Expected kCases[] = {{48, 0}, {49, 1}, {112, 1}, {113, 2}, {240, 2}, {241, 3}};
  // The walk's peak host memory at each depth, in the order of kCases.
  std::vector<std::size_t> peak;
  for (const Expected& c : kCases) {
    SCOPED_TRACE("a chain " + std::to_string(c.depth) + " levels deep");
    host::Scene scene;
    TestNode& top = scene.Add("top");
    const std::vector<TestNode*> chain = BuildChain(scene, top, c.depth);
    host::RecordingAllocator& allocator = services_.allocator();
    const uint64_t requestsBefore = allocator.requests();
    const std::size_t liveBefore = allocator.liveBytes();
    allocator.ResetPeak();
    ASSERT_TRUE(Run(object_, &top));
    EXPECT_EQ(allocator.requests() - requestsBefore, c.requests);
    EXPECT_EQ(allocator.liveBytes(), liveBefore) << "every block given back";
    peak.push_back(allocator.peakBytes() - liveBefore);
    const TestNode* copy = CopyBeside(top);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(CopiedLevels(*copy, chain), c.depth);
  }
  // Two pointers a level; each block holds twice the levels of the one
  // before it, behind a header of the same size.
  constexpr std::size_t kLevelBytes = 2 * sizeof(void*);
  const std::size_t first = peak[1];
  const std::size_t second = peak[3] - peak[1];
  const std::size_t third = peak[5] - peak[3];
  EXPECT_EQ(peak[0], 0u);
  EXPECT_EQ(peak[2], first);
  EXPECT_EQ(peak[4], peak[3]);
  EXPECT_GE(first, 64 * kLevelBytes);
  EXPECT_EQ(second - first, 64 * kLevelBytes);
  EXPECT_EQ(third - second, 128 * kLevelBytes);
}

// The blocks stop doubling at 2^14 levels: the tenth, asked for at the
// 32,753rd level, is as large as the ninth. No block grows past 256 KiB on a
// 64-bit host and 128 KiB on a 32-bit one, below the size from which a
// Windows heap serves each request with fresh pages from the system. The
// chain lives on the lean host, which holds deep chains cheaply.
TEST_F(DeepAndWideTest, WalkBlocksStopGrowingAtSixteenThousandLevels) {
  constexpr std::size_t kLevelBytes = 2 * sizeof(void*);
  constexpr std::size_t kInlineLevels = 48;
  constexpr std::size_t kLargestLevels = std::size_t{1} << 14;
  // 64 + 128 + ... + 2^14: the nine blocks that double.
  constexpr std::size_t kDoubledLevels = 2 * kLargestLevels - 64;
  constexpr uint64_t kDoublingBlocks = 9;
  host::RecordingAllocator& allocator = services_.allocator();

  // The peak host memory of copying a chain `depth` levels below its top.
  const auto peakFor = [&](std::size_t depth, uint64_t expectedRequests) {
    host::LeanScene chain(depth + 1);
    host::LeanNode* at = &chain.Add();
    for (std::size_t i = 0; i < depth; ++i) at = &chain.Add(at);
    const uint64_t requestsBefore = allocator.requests();
    const std::size_t liveBefore = allocator.liveBytes();
    allocator.ResetPeak();
    EXPECT_TRUE(Run(object_, &chain.top()));
    EXPECT_EQ(chain.copies(), depth + 1) << "the whole chain copied";
    EXPECT_EQ(allocator.requests() - requestsBefore, expectedRequests);
    EXPECT_EQ(allocator.liveBytes(), liveBefore) << "every block given back";
    return allocator.peakBytes() - liveBefore;
  };
  const std::size_t header = peakFor(kInlineLevels + 1, 1) - 64 * kLevelBytes;
  EXPECT_EQ(peakFor(kInlineLevels + kDoubledLevels + 1, kDoublingBlocks + 1),
            (kDoublingBlocks + 1) * header + (kDoubledLevels + kLargestLevels) * kLevelBytes);
  // Past the cap every block is as large as the last: three more of them.
  EXPECT_EQ(peakFor(kInlineLevels + kDoubledLevels + 3 * kLargestLevels + 1, kDoublingBlocks + 4),
            (kDoublingBlocks + 4) * header + (kDoubledLevels + 4 * kLargestLevels) * kLevelBytes);
}

// A comb: spine nodes s0..sN, each with children [s(i+1), leaf(i)], so every
// level has a sibling after the deep branch.
struct Comb {
  std::vector<TestNode*> spine;
  std::vector<TestNode*> leaves;
};

Comb BuildComb(host::Scene& scene, TestNode& top, std::size_t depth) {
  Comb comb{{&top}, {}};
  for (std::size_t i = 0; i < depth; ++i) {
    TestNode& parent = *comb.spine.back();
    comb.spine.push_back(&scene.Add("s" + std::to_string(i + 1), &parent));
    comb.leaves.push_back(&scene.Add("leaf" + std::to_string(i), &parent));
  }
  return comb;
}

// The copy is a consistent part of the source: every copy made hangs in the
// tree below `topCopy`, and each copy's children are copies of some of its
// source's children, in the source's order.
void ExpectConsistentPartialCopy(const host::Scene& scene, const TestNode& topCopy) {
  for (const auto& node : scene.nodes()) {
    const TestNode* source = node->copyOf();
    if (source == nullptr) continue;
    const TestNode* up = node;
    while (up != nullptr && up != &topCopy) up = up->parent();
    EXPECT_EQ(up, &topCopy) << scene.log().Describe(host::Call{host::Method::kDuplicate, source, node, 1, -1})
                            << ": a copy left outside the copied tree";
    std::size_t next = 0;
    for (const TestNode* child : node->children()) {
      while (next < source->children().size() && source->children()[next] != child->copyOf()) ++next;
      EXPECT_LT(next, source->children().size()) << "children out of order below " << node->id();
      ++next;
    }
  }
}

// Every node that was duplicated had its list of children walked to the end:
// no copy is left without the children it could have had.
void ExpectEveryCopyWalked(const host::Scene& scene) {
  for (const auto& node : scene.nodes()) {
    const TestNode* source = node->copyOf();
    if (source == nullptr || source->children().empty()) continue;
    const TestNode* last = source->children().back();
    bool walked = false;
    for (const host::Call& call : scene.log().calls()) {
      walked = walked || (call.method == host::Method::kGetNextSibling && call.node == last);
    }
    EXPECT_TRUE(walked) << "the children of " << source->name() << " were not all visited";
  }
}

TEST_F(DeepAndWideTest, RefusedMemoryLeavesOutTheDeepestLevels) {
  constexpr std::size_t kDepth = 400;
  TestNode& top = scene_.Add("top");
  const Comb comb = BuildComb(scene_, top, kDepth);

  // The first block of deeper levels is granted, nothing after it.
  services_.allocator().RefuseAfter(1);
  EXPECT_TRUE(Run(&top));
  services_.allocator().AllowAll();
  EXPECT_GT(services_.allocator().refusals(), 0u);

  const TestNode* copy = CopyBeside(top);
  ASSERT_NE(copy, nullptr);
  EXPECT_LT(scene_.duplicates(), 2 * kDepth + 1) << "the copy is partial";
  ExpectConsistentPartialCopy(scene_, *copy);
  ExpectEveryCopyWalked(scene_);

  // The levels that could be stored are copied completely, leaves included,
  // and the mirror step still ran on the top copy.
  std::size_t spineCopied = 0;
  for (const TestNode* level = copy; !level->children().empty(); level = level->children()[0]) {
    ASSERT_EQ(level->children().size(), 2u) << "level " << spineCopied;
    EXPECT_EQ(level->children()[0]->copyOf(), comb.spine[spineCopied + 1]);
    EXPECT_EQ(level->children()[1]->copyOf(), comb.leaves[spineCopied]);
    ++spineCopied;
  }
  EXPECT_GE(spineCopied, 48u);
  EXPECT_EQ(scene_.log().calls().back().method, host::Method::kSetTransform);
  EXPECT_EQ(scene_.log().calls().back().node, copy);
}

TEST_F(DeepAndWideTest, RefusedMemoryFromTheStartStillCopiesTheShallowLevels) {
  // A deep branch first, then a shallow sibling that needs no host memory.
  TestNode& top = scene_.Add("top");
  TestNode& deep = scene_.Add("deep", &top);
  scene_.log().enabled = false;
  const std::vector<TestNode*> chain = BuildChain(scene_, deep, 5000);
  TestNode& after = scene_.Add("after", &top);
  scene_.Add("afterChild", &after);
  scene_.log().enabled = true;

  services_.allocator().RefuseAll();
  EXPECT_TRUE(Run(&top));
  services_.allocator().AllowAll();

  const TestNode* copy = CopyBeside(top);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->children().size(), 2u);
  EXPECT_EQ(copy->children()[0]->copyOf(), &deep);
  EXPECT_EQ(copy->children()[1]->copyOf(), &after);
  ASSERT_EQ(copy->children()[1]->children().size(), 1u);
  const std::size_t levels = CopiedLevels(*copy->children()[0], chain);
  EXPECT_GE(levels, 32u);
  EXPECT_LT(levels, chain.size() - 1);
  ExpectConsistentPartialCopy(scene_, *copy);
}

}  // namespace
}  // namespace orvel::mirror_test
