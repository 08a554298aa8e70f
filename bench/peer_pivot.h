// The pivot place operation ("HLPA") written straight from its rules, as a
// user without the module would write it: one plain loop over the node
// list, each corner mapped and compared in turn. The benchmarks' yardstick
// for the module.
#pragma once

#include "frame/host_interfaces.h"

namespace orvel::bench {

// Gives `node` the point `recorded` as its pivot and moves its reference
// point (the centre of the box around its node list, or its origin) onto it.
bool PeerPlace(SceneNode* node, const Vector3& recorded);

}  // namespace orvel::bench
