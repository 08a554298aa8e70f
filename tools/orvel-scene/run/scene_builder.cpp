#include "tools/orvel-scene/run/scene_builder.h"

#include <span>
#include <utility>

#include "host/same_bits.h"

namespace orvel::scene_tool {

namespace {

// Gives `held` the value `value`, shared with the node made before when that
// one was given the same (`last`, see host::Rare): a file's nodes mostly have
// one pivot, axis scale and box, and the box a file gives by default is not
// the host's, so each node would otherwise hold a box of its own.
template <typename Held, typename Value>
void Give(Held& held, const Value& value, Held& last) {
  if (!host::SameBits<Value>(last, value)) last = value;
  held = last;
}

// A node to make, in the order the nodes are made.
struct Making {
  static constexpr uint32_t kTop = UINT32_MAX;
  uint32_t at;      // in the description's nodes
  uint32_t parent;  // the parent's place in the order, or kTop
};

struct BuildPlan {
  std::vector<Making> order;
  std::vector<uint32_t> withLists;  // nodes with a node list, by position
};

// The order to make the nodes in: parents before children, top-level nodes
// in the order of the file, each list of children in its order; without
// recursion. Only the children's ranges are followed here, copied into a
// list of their own: the descriptions lie anywhere in memory in the order
// the nodes are made in, and each would be a cache miss on a path where
// the next node depends on the last. Made in a known order, they can be
// asked for ahead.
BuildPlan PlanBuild(const SceneDescription& description) {
  BuildPlan plan;
  const std::size_t count = description.nodes.size();
  std::vector<std::pair<uint32_t, uint32_t>> children(count);  // first, count in links
  std::vector<bool> isChild(count, false);
  for (std::size_t n = 0; n < count; ++n) {
    const NodeDescription& node = description.nodes[n];
    children[n] = {node.firstChild, node.childCount};
    if (node.listCount > 0) plan.withLists.push_back(static_cast<uint32_t>(n));
    for (uint32_t child : description.Children(node)) isChild[child] = true;
  }
  std::vector<Making>& order = plan.order;
  order.reserve(count);
  // The stack holds what is still to be made, last first. Top-level nodes
  // go on it one at a time, so that a flat scene of a million nodes does
  // not stack them all at once.
  std::vector<Making> pending;
  for (uint32_t top = 0; top < count; ++top) {
    if (isChild[top]) continue;
    pending.push_back({top, Making::kTop});
    while (!pending.empty()) {
      const Making next = pending.back();
      pending.pop_back();
      const auto place = static_cast<uint32_t>(order.size());
      order.push_back(next);
      const auto [first, size] = children[next.at];
      for (uint32_t i = size; i-- > 0;) pending.push_back({description.links[first + i], place});
    }
  }
  return plan;
}

template <typename T>
void Prefetch(const T* object) {
  const char* const bytes = reinterpret_cast<const char*>(object);
  for (std::size_t line = 0; line < sizeof(T); line += 64) __builtin_prefetch(bytes + line);
}

}  // namespace

std::vector<uint32_t> BuildScene(const SceneDescription& description, host::Scene& scene) {
  constexpr std::size_t kAhead = 16;
  const BuildPlan plan = PlanBuild(description);
  const std::vector<Making>& order = plan.order;
  // The nodes take the ids that follow, in the order made.
  const std::size_t firstId = scene.nodes().size();
  const auto made = [&](uint32_t place) { return scene.nodes()[firstId + place]; };
  std::vector<uint32_t> ids(description.nodes.size());
  host::RarePoint pivot;
  host::RareScale axisScale;
  host::RareBox box;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i + kAhead < order.size()) {
      // The description, and the parent the node joins when that was made
      // long before, as a random tree's nodes mostly were.
      const Making& ahead = order[i + kAhead];
      Prefetch(&description.nodes[ahead.at]);
      if (ahead.parent < i) Prefetch(made(ahead.parent));
    }
    const NodeDescription& node = description.nodes[order[i].at];
    host::TestNode* parent = order[i].parent == Making::kTop ? nullptr : made(order[i].parent);
    host::TestNode& added = scene.Add(node.name, parent);
    added.transform = node.transform;
    const bool placementGiven = node.placementAt != NodeDescription::kNone;
    if (placementGiven) added.placement = description.transforms[node.placementAt];
    added.placementIsTransform = !placementGiven;
    const bool frameGiven = node.frameAt != NodeDescription::kNone;
    if (frameGiven) added.frameTransform = description.transforms[node.frameAt];
    added.frameFromTransforms = !frameGiven;
    const NodeGeometry& geometry = description.GeometryOf(node);
    Give(added.pivot, geometry.pivot, pivot);
    Give(added.axisScale, geometry.axisScale, axisScale);
    Give(added.box, geometry.box, box);
    added.ReserveChildren(node.childCount);
    ids[order[i].at] = added.id();
  }
  // Lists may name nodes made later than their owner, so they come last.
  for (uint32_t n : plan.withLists) {
    for (uint32_t listed : description.Listed(description.nodes[n])) {
      scene.ListNode(*scene.nodes()[ids[n]], *scene.nodes()[ids[listed]]);
    }
  }
  scene.log().Clear();
  return ids;
}

}  // namespace orvel::scene_tool
