// Checks, before anything runs, that every step names a node that will be
// there when it runs: one of the scene's, or a copy an earlier twinflip step
// makes. A twinflip step copies its node's sub-tree, in the order the module
// walks it, and the copies are named as the run will name them.
#pragma once

#include <string>
#include <vector>

#include "tools/orvel-scene/plan/step.h"
#include "tools/orvel-scene/read/scene_description.h"

namespace orvel::scene_tool {

// InputError for the first step whose node no earlier step makes.
void CheckStepNodes(const SceneDescription& scene, const std::vector<Step>& steps);

// The steps the words of a command line give, or else the scene's own,
// checked as above; InputError for the first one at fault.
std::vector<Step> PlanSteps(const std::vector<std::string>& words, const SceneDescription& scene);

}  // namespace orvel::scene_tool
