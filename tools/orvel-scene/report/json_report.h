// The run as JSON for scripts: the same content as the text, with numbers
// as the exact values of their 32-bit floats, and "inf", "-inf" and "nan"
// as strings for floats that are not finite.
//
// {"format": "orvel-scene report", "formatVersion": 2,
//  "scene": ..., "nodes": [{"node", "depth", "list"}...], "modules": {"pinmark": path, ...},
//  "steps": [{"index", "step", "module", "node", "startedWith", "ranWith",
//             "result", "recordedPoint", "changes", "copies", "calls"?}],
//  "faults": [...]}
//
// A host call is {"method", "node", "arguments"?, "read"?, "written"?}.
// Long arrays are summed up as the text's listings are, unless --full: an
// object {"omitted": N} stands where N elements were left out.
#pragma once

#include <ostream>

#include "tools/orvel-scene/run/run_summary.h"

namespace orvel::scene_tool {

inline constexpr int kReportFormatVersion = 2;

void WriteJson(const RunSummary& run, const ReportOptions& options, std::ostream& out);

}  // namespace orvel::scene_tool
