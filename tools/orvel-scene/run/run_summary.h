// Everything a run of the tool shows: the scene it started from, the
// modules it hosted, what each step did, and the faults the host saw.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/orvel-scene/run/node_names.h"
#include "tools/orvel-scene/run/step_report.h"

namespace orvel::scene_tool {

struct HostedModule {
  ModuleKind kind;
  std::string path;
};

struct RunSummary {
  std::string source;
  std::vector<TreeLine> scene;  // parents before children
  const host::Scene* hostScene = nullptr;  // for the nodes' lists
  std::vector<HostedModule> modules;
  DrawState initial;  // the scene before the first step, for --svg
  std::vector<StepReport> steps;
  // Calls the host did not expect, unbalanced references, memory not given
  // back, modules that will not unload; one line each.
  std::vector<std::string> faults;
  // The names of the nodes the calls of the steps refer to.
  const SceneNames* names = nullptr;
};

// What the reports show in full and what they sum up.
struct ReportOptions {
  bool trace = false;  // the host's calls of each step
  bool full = false;   // every line of long listings
};

}  // namespace orvel::scene_tool
