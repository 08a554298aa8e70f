// Plays the host for one step after another on one scene: a new extension
// object from the step's module, its OperationData written in place,
// Execute(0, node, 0, 0, 0), the object released. Module state carries over
// from step to step as in the host, since the modules stay loaded.
#pragma once

#include <optional>

#include "host/scene.h"
#include "tools/orvel-scene/run/module_set.h"
#include "tools/orvel-scene/run/node_names.h"
#include "tools/orvel-scene/run/scene_changes.h"
#include "tools/orvel-scene/run/step_report.h"

namespace orvel::scene_tool {

struct RunOptions {
  bool keepCalls = false;  // the call log, for --trace
  bool draw = false;       // the drawings, for --svg
};

class StepRunner {
 public:
  // `scene` is built and `names` and `record` have caught up with it.
  StepRunner(ModuleSet& modules, host::Scene& scene, SceneNames& names, SceneRecord& record, RunOptions options)
      : modules_(modules), scene_(scene), names_(names), record_(record), options_(options) {}

  // `index` counts from 1. RunError when the module will not make an object
  // or the step's node is not there.
  StepReport Run(int index, const Step& step);

 private:
  ModuleSet& modules_;
  host::Scene& scene_;
  SceneNames& names_;
  SceneRecord& record_;
  RunOptions options_;
  std::optional<RecordedPoint> recorded_;
};

}  // namespace orvel::scene_tool
