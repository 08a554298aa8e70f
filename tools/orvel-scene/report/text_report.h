// The run as text for people: the scene, then one block per step with its
// result, the recorded point, an aligned table of the values that changed,
// the copied sub-trees and, when tracing, the host's calls with the values
// they read and wrote. Long listings are summed up (listing.h).
#pragma once

#include <ostream>

#include "tools/orvel-scene/run/run_summary.h"

namespace orvel::scene_tool {

void WriteText(const RunSummary& run, const ReportOptions& options, std::ostream& out);

// One value as the text shows it ("(1, 2, 3)", "(1 0 0 | 0 1 0 | 0 0 1)").
std::string ValueText(const FieldValue& value, const SceneNames& names, bool full);

}  // namespace orvel::scene_tool
