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

}  // namespace

void BuildScene(const SceneDescription& description, host::Scene& scene) {
  constexpr std::size_t kAhead = 4;
  std::vector<host::TestNode*> made(description.nodes.size(), nullptr);
  std::vector<bool> isChild(description.nodes.size(), false);
  for (const NodeDescription& node : description.nodes) {
    for (uint32_t child : description.Children(node)) isChild[child] = true;
  }
  // Parents before children, each list in its order, without recursion:
  // the stack holds (node, parent) still to be made, last first. Top-level
  // nodes go on it one at a time, so that a flat scene of a million nodes
  // does not stack them all at once beside its description.
  std::vector<std::pair<std::size_t, host::TestNode*>> pending;
  host::RarePoint pivot;
  host::RareScale axisScale;
  host::RareBox box;
  for (std::size_t top = 0; top < description.nodes.size(); ++top) {
    if (isChild[top]) continue;
    pending.emplace_back(top, nullptr);
    while (!pending.empty()) {
      const auto [at, parent] = pending.back();
      pending.pop_back();
      const NodeDescription& node = description.nodes[at];
      host::TestNode& added = scene.Add(node.name, parent);
      added.transform = node.transform;
      const bool placementGiven = node.placementAt != NodeDescription::kNone;
      if (placementGiven) added.placement = description.transforms[node.placementAt];
      added.placementIsTransform = !placementGiven;
      const bool frameGiven = node.frameAt != NodeDescription::kNone;
      if (frameGiven) added.frameTransform = description.transforms[node.frameAt];
      added.frameFromTransforms = !frameGiven;
      Give(added.pivot, node.pivot, pivot);
      Give(added.axisScale, node.axisScale, axisScale);
      Give(added.box, node.box, box);
      made[at] = &added;
      const std::span<const uint32_t> children = description.Children(node);
      added.ReserveChildren(children.size());
      for (auto child = children.rbegin(); child != children.rend(); ++child) pending.emplace_back(*child, &added);
      // The nodes made next lie anywhere in the description, and in a large
      // scene nearly each is a cache miss; those nearest the top of the
      // stack are asked for now, so that their misses overlap.
      for (std::size_t ahead = 1; ahead <= kAhead && ahead <= pending.size(); ++ahead) {
        const char* next = reinterpret_cast<const char*>(&description.nodes[pending[pending.size() - ahead].first]);
        for (std::size_t line = 0; line < sizeof(NodeDescription); line += 64) __builtin_prefetch(next + line);
      }
    }
  }
  // Lists may name nodes made later than their owner, so they come last.
  for (std::size_t n = 0; n < description.nodes.size(); ++n) {
    for (uint32_t listed : description.Listed(description.nodes[n])) scene.ListNode(*made[n], *made[listed]);
  }
  scene.log().Clear();
}

}  // namespace orvel::scene_tool
