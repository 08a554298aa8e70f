// Seeded random scenes for both operations, the same bits on every target:
// rotations, shears, non-uniform and negative scales, magnitudes from about
// 1e-30 to 1e30, place runs with node lists of several entries and mirror
// runs on every axis with KeepTranslation set and clear.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/float_bits/module_runs.h"

namespace orvel::float_bits {

// Runs `scenes` pivot scenes (a memorize run on one node, a place run on
// another) and as many mirror scenes, each in a scene of its own, and
// returns every float the modules wrote to the host, in order.
std::vector<uint32_t> RunRandomScenes(ModuleRuns& runs, uint64_t seed, int scenes);

}  // namespace orvel::float_bits
