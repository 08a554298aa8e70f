#include "tools/orvel-scene/run/step_runner.h"

#include <set>

#include "tools/orvel-scene/read/input_error.h"
#include "tools/orvel-scene/report/geometry.h"
#include "tools/orvel-scene/report/scene_drawing.h"

namespace orvel::scene_tool {

namespace {

using host::kMemorize;
using host::kPlace;
// Arguments of Execute that the operations do not read.
constexpr uint32_t kUnread = 0;

}  // namespace

StepReport StepRunner::Run(int index, const Step& step) {
  host::TestNode* node = names_.Find(step.node);
  // The plan of the steps saw every node made; only a copy that failed can be missing.
  if (node == nullptr) throw RunError("step " + std::to_string(index) + ": no node named " + step.node);

  StepReport report{};
  report.index = index;
  report.step = step;
  const bool pinmark = step.module == ModuleKind::kPinmark;
  const std::size_t madeBefore = record_.size();
  if (options_.draw) report.before = CaptureDrawing(scene_, names_, recorded_, {}, std::nullopt);

  Operation operation = modules_.Create(step.module);
  report.startedOption = operation.option();
  if (!pinmark) report.startedKeep = operation.keep();
  if (step.option) operation.SetOption(*step.option);
  if (!pinmark && step.keep) operation.SetKeep(*step.keep);
  report.option = operation.option();
  if (!pinmark) report.keep = operation.keep();
  if (std::optional<std::string> warning = UnknownCodeWarning(step)) report.warnings.push_back(*warning);
  if (pinmark && report.option == kPlace && !recorded_) {
    report.warnings.push_back("HLPA before any HMEM in this run: no point is recorded, so " + step.node +
                              " is left where it is");
  }

  // What the module reads, for the point it records: the placement as the
  // host answers it, which is the transform when the two are one record.
  const NodeTransform placement = node->placementIsTransform ? node->transform : node->placement;
  const Vector3 pivot = node->pivot;
  const Vector3 axisScale = node->axisScale;

  scene_.log().Clear();
  // Without --trace only what changed is looked for, in the writes.
  scene_.log().writesOnly = !options_.keepCalls;
  scene_.log().newNodesFrom = static_cast<uint32_t>(madeBefore);
  report.result = operation.get()->Execute(kUnread, node, kUnread, kUnread, kUnread);
  // The host lets go of the object once it has run.
  operation.Release();
  names_.Update(scene_);

  if (pinmark && report.result && report.option == kMemorize) {
    recorded_ = RecordedPoint{MapPoint(pivot, placement, axisScale), step.node, index};
    report.recordedHere = true;
  }
  if (pinmark) report.recorded = recorded_;

  const host::CallLog& log = scene_.log();
  record_.Compare(scene_, names_, log, report.changes, report.copies);
  if (options_.keepCalls) {
    report.calls = log.calls();
    for (const host::Call& call : report.calls) {
      if (log.hasValue(call)) report.callValues.push_back(log.value(call));
    }
  }
  scene_.log().Clear();

  if (options_.draw) {
    std::set<uint32_t> changed;
    // A node is drawn as changed when its own values changed, not only its list of children.
    for (const NodeChange& change : report.changes) {
      for (const FieldChange& field : change.fields) {
        if (field.field != "children") changed.insert(change.id);
      }
    }
    report.after = CaptureDrawing(scene_, names_, recorded_, changed, madeBefore);
  }
  return report;
}

}  // namespace orvel::scene_tool
