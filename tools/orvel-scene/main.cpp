// orvel-scene: the host's part for either module, on a scene of one's own or
// the embedded sample. Everything the user gives is checked before the first
// step runs; see command_line.cpp for the usage.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "host/address_sanitizer.h"
#include "host/module_library.h"
#include "host/scene.h"
#include "host/test_host_services.h"
#include "tools/orvel-scene/command_line.h"
#include "tools/orvel-scene/heap_memory.h"
#include "tools/orvel-scene/plan/step_plan.h"
#include "tools/orvel-scene/read/input_error.h"
#include "tools/orvel-scene/read/sample_scene.h"
#include "tools/orvel-scene/read/scene_file.h"
#include "tools/orvel-scene/report/float_text.h"
#include "tools/orvel-scene/report/html_report.h"
#include "tools/orvel-scene/report/json_report.h"
#include "tools/orvel-scene/report/output_file.h"
#include "tools/orvel-scene/report/record_history.h"
#include "tools/orvel-scene/report/scene_drawing.h"
#include "tools/orvel-scene/report/svg_drawing.h"
#include "tools/orvel-scene/report/text_report.h"
#include "tools/orvel-scene/run/module_set.h"
#include "tools/orvel-scene/run/node_names.h"
#include "tools/orvel-scene/run/scene_builder.h"
#include "tools/orvel-scene/run/scene_changes.h"
#include "tools/orvel-scene/run/step_runner.h"
#include "tools/orvel-scene/run/tree_walk.h"
#include "tools/orvel-scene/save/scene_save.h"

namespace orvel::scene_tool {

namespace {

// The memory a run over a scene file takes at its peak, by the file's size:
// 7.3 to 7.8 times for scenes of a million nodes, copied whole or in half.
constexpr std::size_t kPeakPerFileByte = 8;

void LoadModules(const CommandLine& line, const std::vector<Step>& steps, ModuleSet& modules) {
  if (line.pinmarkFile) modules.Load(*line.pinmarkFile, ModuleKind::kPinmark, "--pinmark");
  if (line.twinflipFile) modules.Load(*line.twinflipFile, ModuleKind::kTwinflip, "--twinflip");
  for (const std::string& file : line.moduleFiles) modules.Load(file, std::nullopt, "--module");
  // The modules built beside the tool, for the classes the steps need.
  for (ModuleKind kind : host::kModuleKinds) {
    if (!AnyStepUses(steps, kind) || modules.Has(kind)) continue;
    const std::string word = host::Facts(kind).word;
    try {
      modules.Load(host::Facts(kind).path(), kind, word + " module");
    } catch (const InputError& error) {
      throw InputError(std::string(error.what()) + " (give one with --" + word + " FILE or --module FILE)");
    }
  }
}

std::vector<std::string> HostFaults(const host::Scene& scene, const host::TestHostServices& services,
                                    const ModuleSet& modules) {
  std::vector<std::string> faults = host::HostFaults(services, &scene);
  for (const std::string& line : modules.StillInUse()) faults.push_back(line);
  return faults;
}

// Everything of a run that grows with the scene.
struct SceneState {
  SceneDescription description;
  host::Scene scene;
  SceneNames names;
  SceneRecord record;
  RunSummary run;
  RecordHistory history;  // for --html
};

// A scene of millions of nodes takes longer to free one allocation at a
// time than to build, and the system takes a process's memory back whole
// when it ends: a run that is done lets go of its scene without freeing it.
// Under AddressSanitizer it is freed, so that the leak check there still
// accounts for every allocation the tool makes.
void LetGo([[maybe_unused]] std::unique_ptr<SceneState> state) {
#if !defined(ORVEL_ADDRESS_SANITIZER)
  static_cast<void>(state.release());
#endif
}

int Run(int argc, const char* const* argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  if (line.help) return WriteStandardOutput(kUsage) ? 1 : 0;
  if (line.version) return WriteStandardOutput(kVersion) ? 1 : 0;
  std::optional<MemoryAhead> memoryAhead;
  if (line.sceneFile) {
    std::error_code status;
    const std::uintmax_t size = std::filesystem::file_size(*line.sceneFile, status);
    if (!status && size <= SIZE_MAX / kPeakPerFileByte) memoryAhead.emplace(kPeakPerFileByte * size);
  }
  auto state = std::make_unique<SceneState>();
  state->description = line.sceneFile ? ReadSceneFile(*line.sceneFile) : ParseScene(kSampleScene, kSampleSceneName);
  const SceneDescription& description = state->description;
  const std::vector<Step> steps = PlanSteps(line.stepWords, description);

  host::TestHostServices services;
  ModuleSet modules(services);
  LoadModules(line, steps, modules);
  std::optional<OutputFile> svg;
  std::optional<OutputFile> html;
  std::optional<OutputFile> save;
  try {
    if (line.svgFile) svg.emplace("--svg", *line.svgFile);
    if (line.htmlFile) html.emplace("--html", *line.htmlFile);
    if (line.saveFile) save.emplace("--save", *line.saveFile);
  } catch (const OutputError&) {
    if (svg) svg->Discard();
    if (html) html->Discard();
    throw;
  }
  const bool draw = svg || html;

  // Nothing has run yet; from here on, the host plays its part.
  host::Scene& scene = state->scene;
  const std::vector<uint32_t> ids = BuildScene(description, scene);
  state->run.source = description.source;
  SceneNames& names = state->names;
  names.Update(scene, std::move(state->description.index), ids);
  // The host's nodes hold the scene from here on; its description would be
  // a second copy of it beside them.
  state->description = SceneDescription();
  SceneRecord& record = state->record;
  record.Catch(scene);
  RunSummary& run = state->run;
  run.names = &names;
  run.hostScene = &scene;
  run.scene.reserve(scene.nodes().size() - 1);  // every node but the hidden root
  WalkTree(scene.root().children(), [&](const host::TestNode& node, std::size_t depth) { run.scene.push_back({depth, &node}); });
  for (ModuleKind kind : host::kModuleKinds) {
    if (modules.Has(kind)) run.modules.push_back({kind, modules.Path(kind)});
  }
  if (draw) run.initial = CaptureDrawing(scene, names, std::nullopt, {}, std::nullopt);
  RecordHistory& history = state->history;
  if (html) history.Capture(scene);

  StepRunner runner(modules, scene, names, record, RunOptions{line.trace, draw});
  for (std::size_t i = 0; i < steps.size(); ++i) {
    run.steps.push_back(runner.Run(static_cast<int>(i + 1), steps[i]));
    if (html) history.Capture(scene);
  }
  run.faults = HostFaults(scene, services, modules);

  for (const StepReport& step : run.steps) {
    for (const std::string& warning : step.warnings) {
      std::cerr << "orvel-scene: warning: step " << step.index << " (\"" << Printable(step.step.text)
                << "\"): " << Printable(warning) << "\n";
    }
  }
  const ReportOptions options{line.trace, line.full};
  std::ostringstream report;
  if (line.json) {
    WriteJson(run, options, report);
  } else {
    WriteText(run, options, report);
  }
  std::vector<std::string> failures;
  if (auto failed = WriteStandardOutput(report.str())) failures.push_back(*failed);
  if (svg) {
    std::ostringstream drawing;
    WriteSvg(run, drawing);
    if (auto failed = svg->Write(drawing.str())) failures.push_back(*failed);
  }
  if (html) {
    std::ostringstream json;
    WriteJson(run, options, json);
    std::ostringstream page;
    WriteHtml(run, history, json.str(), page);
    if (auto failed = html->Write(page.str())) failures.push_back(*failed);
  }
  if (save) {
    const auto text = [&](const TextSink& write) { WriteSceneText(scene, names, write); };
    if (auto failed = save->Write(text)) failures.push_back(*failed);
  }
  for (const std::string& fault : run.faults) std::cerr << "orvel-scene: host fault: " << Printable(fault) << "\n";
  for (const std::string& failure : failures) std::cerr << "orvel-scene: " << failure << "\n";
  const int status = run.faults.empty() && failures.empty() ? 0 : 1;
  LetGo(std::move(state));
  return status;
}

}  // namespace

}  // namespace orvel::scene_tool

int main(int argc, char** argv) {
  using namespace orvel::scene_tool;
  KeepFreedMemory();
  try {
    return Run(argc, argv);
  } catch (const InputError& error) {
    std::cerr << "orvel-scene: " << Printable(error.what()) << "\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "orvel-scene: " << Printable(error.what()) << "\n";
    return 1;
  }
}
