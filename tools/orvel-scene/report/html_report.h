// The run as one HTML page that shows the scene in 3-D, for any current
// browser opened on the file, with no server and no network: the page's
// script and the WebGL library it draws with are inside it (page/ holds
// their sources; the build embeds them).
//
// The page carries the JSON report (--json, with the same options) for the
// steps, their results and changes, and beside it the drawing the --svg
// file is made from: each node's box corners and pivot as mapped into the
// scene, the recorded point and the mirror planes, for the scene as read
// and after each step, with each node's records as the text report prints
// them. The page computes no position of its own.
//
// Scenes that hold more than kMostPageNodes nodes as read are drawn in part: the nodes a
// step changed or copied, the sources of the copies, their parents and
// their nearest siblings; the page says how many it leaves out.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "tools/orvel-scene/report/record_history.h"
#include "tools/orvel-scene/run/run_summary.h"

namespace orvel::scene_tool {

inline constexpr std::size_t kMostPageNodes = 100000;
// Of a kept node's siblings, this many on each side are kept with it.
inline constexpr std::size_t kSiblingsKept = 8;

// `history` holds the state before the first step and one after each step;
// `report` is the JSON report's text.
void WriteHtml(const RunSummary& run, const RecordHistory& history, const std::string& report, std::ostream& out);

}  // namespace orvel::scene_tool
