// The records a node shows in the --html page, kept for the scene as read
// and after each step: transform, placement, frame and pivot, the values a
// step can change (directly, or through a parent for the frame). Each state
// keeps only the nodes whose records differ from the state before, so that
// the cost follows what the steps did, not the size of the scene times the
// number of steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/host_interfaces.h"
#include "host/scene.h"

namespace orvel::scene_tool {

struct NodeRecords {
  uint32_t id;
  NodeTransform transform;
  NodeTransform placement;  // meaningful only when ownPlacement
  NodeTransform frame;      // meaningful only when frameKnown
  Vector3 pivot;
  bool ownPlacement;  // a record of its own, not the transform's
  bool frameKnown;    // false for a node deeper than kDeepestFrame
};

class RecordHistory {
 public:
  // A frame composed from the transforms is asked of the host, which walks
  // up to the top for it: nodes deeper than this have theirs left out, so
  // that a chain of a million nodes costs no more than a shallow scene.
  static constexpr std::size_t kDeepestFrame = 64;

  // Takes the scene's records as they are now, as the next state.
  void Capture(host::Scene& scene);

  std::size_t states() const { return states_.size(); }
  // The nodes whose records changed in `state`, or that it made, by id.
  const std::vector<NodeRecords>& Changed(std::size_t state) const { return states_[state]; }

 private:
  std::vector<std::vector<NodeRecords>> states_;
  std::vector<NodeRecords> latest_;  // by id
};

}  // namespace orvel::scene_tool
