// The mirror-duplicate operation written straight from its rules, as a user
// without the module would write it: the recursive copy, then the mirror
// step on the top copy. The benchmarks' yardstick for the module.
#pragma once

#include "frame/host_interfaces.h"

namespace orvel::bench {

// Copies `node` with its sub-tree beside it and mirrors the copy along the
// axis `option` names ("SXAX", "SXAY", "SXAZ"), correcting the translation
// by the source's pivot unless `keepTranslation`. False when nothing was
// copied.
bool PeerMirrorDuplicate(SceneNode* node, OptionCode option, bool keepTranslation);

}  // namespace orvel::bench
