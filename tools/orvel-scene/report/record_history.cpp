/*
 * Stores, per captured state, only the node records that are new or differ bitwise from the last
 * ones seen; latest_ holds that last record per id and is grown to the scene's node count before
 * each walk.
 */
#include "tools/orvel-scene/report/record_history.h"

#include "host/same_bits.h"
#include "tools/orvel-scene/run/tree_walk.h"

namespace orvel::scene_tool {

namespace {

using host::SameBits;

bool SameRecords(const NodeRecords& a, const NodeRecords& b) {
  // Placement and frame are compared only when their flags are set, so leftover values in unused
  // fields never count as a change.
  return SameBits(a.transform, b.transform) && a.ownPlacement == b.ownPlacement &&
         (!a.ownPlacement || SameBits(a.placement, b.placement)) && a.frameKnown == b.frameKnown &&
         (!a.frameKnown || SameBits(a.frame, b.frame)) && SameBits(a.pivot, b.pivot);
}

}  // namespace

void RecordHistory::Capture(host::Scene& scene) {
  std::vector<NodeRecords>& changed = states_.emplace_back();
  // Ids at or past this old size were never recorded, so they are always added to the state.
  const std::size_t known = latest_.size();
  latest_.resize(scene.nodes().size());
  // The host logs every answer; these reads are the tool's, not a module's.
  const bool logging = scene.log().enabled;
  scene.log().enabled = false;
  WalkTree(scene.nodes().front()->children(), [&](const host::TestNode& at, std::size_t depth) {
    host::TestNode& node = *scene.nodes()[at.id()];
    NodeRecords records{node.id(), node.transform, node.placement, {}, node.pivot, !node.placementIsTransform, true};
    if (!node.frameFromTransforms) {
      records.frame = node.frameTransform;
    } else if (depth < kDeepestFrame) {
      node.GetFrameTransform(&records.frame);
    } else {
      records.frameKnown = false;
    }
    if (node.id() >= known || !SameRecords(records, latest_[node.id()])) {
      latest_[node.id()] = records;
      changed.push_back(records);
    }
  });
  scene.log().enabled = logging;
}

}  // namespace orvel::scene_tool
