// The libFuzzer target for what a user hands orvel-scene: a scene file and
// the words of the steps. An input is the scene's text; after a zero byte
// come the step words, each ended by a zero byte as on a command line. An
// input without a zero byte runs the steps the scene holds.
//
// Every input ends in one of two ways. Refused: the scene or a step is bad
// input, and the message names the place (the scene's file name, or the
// step) on one line of printable text. Accepted: the steps run without a
// host fault, and the scene they leave, saved, read back and saved again,
// gives the same bytes and the same scene. Either way, where the reader's
// scanner reads the text rather than leave it to sax_parse, sax_parse
// takes it too, with the same events. Anything else aborts, which the
// fuzzer reports with the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/module_under_test.h"
#include "host/module_session.h"
#include "host/scene.h"
#include "host/test_host_services.h"
#include "tools/orvel-scene/plan/step_plan.h"
#include "tools/orvel-scene/read/input_error.h"
#include "tools/orvel-scene/read/json_scanner.h"
#include "tools/orvel-scene/read/scene_file.h"
#include "tools/orvel-scene/report/json_report.h"
#include "tools/orvel-scene/run/module_set.h"
#include "tools/orvel-scene/run/node_names.h"
#include "tools/orvel-scene/run/scene_builder.h"
#include "tools/orvel-scene/run/scene_changes.h"
#include "tools/orvel-scene/run/step_runner.h"
#include "tools/orvel-scene/run/tree_walk.h"
#include "tools/orvel-scene/save/scene_save.h"
#include "tools/orvel-scene/tests/json_event_log.h"

namespace {

using namespace orvel::scene_tool;
namespace host = orvel::host;

constexpr const char* kSource = "fuzz.json";
constexpr const char* kSavedSource = "saved.json";
// Each twinflip step copies a sub-tree, so a few steps can double a scene
// again and again. Steps that would take the scene past this many nodes are
// left out: what is run is still checked whole.
constexpr std::size_t kMostNodes = 20000;

[[noreturn]] void Fail(const std::string& what, const std::string& detail) {
  std::fprintf(stderr, "scene fuzzer: %s\n%s\n", what.c_str(), detail.c_str());
  std::abort();
}

// A refusal names its place first ("fuzz.json:3:7: ...", "fuzz.json:
// nodes.a.pivot: ...", "command line: step 2 (...)") and keeps to one
// printable line.
void CheckRefusal(const std::string& message, bool stepWords) {
  for (char c : message) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) Fail("a control character in a message", message);
  }
  const std::string file = std::string(kSource) + ":";
  const bool namesFile = message.compare(0, file.size(), file) == 0;
  const std::string step = "command line: step ";
  const bool namesStep = stepWords && message.compare(0, step.size(), step) == 0;
  if (!namesFile && !namesStep) Fail("a refusal that names no place", message);
}

void CheckScanner(const std::string& text) {
  JsonEventLog scanned;
  if (ScanJson(text, scanned) == ScanEnd::kGaveUp) return;
  JsonEventLog general;
  if (!nlohmann::json::sax_parse(text, &general)) Fail("the scanner read text sax_parse refuses", general.text());
  if (scanned.text() != general.text()) {
    Fail("the scanner's events are not sax_parse's", scanned.text() + "---\n" + general.text());
  }
}

struct SceneInput {
  std::string scene;
  std::vector<std::string> words;
};

SceneInput Split(const uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const std::string all(text, size);
  SceneInput input;
  std::size_t end = all.find('\0');
  input.scene = all.substr(0, end);
  while (end != std::string::npos && end + 1 < all.size()) {
    const std::size_t next = all.find('\0', end + 1);
    input.words.push_back(all.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1));
    end = next;
  }
  return input;
}

struct Run {
  host::Scene scene;
  SceneNames names;
  SceneRecord record;
};

void Build(const SceneDescription& description, Run& run) {
  BuildScene(description, run.scene);
  run.names.Update(run.scene);
  run.record.Catch(run.scene);
}

std::size_t SubTreeSize(host::TestNode& node) {
  std::size_t count = 0;
  WalkTree(&node, [&](const host::TestNode&, std::size_t) { ++count; });
  return count;
}

void RunSteps(const std::vector<Step>& steps, Run& run) {
  host::TestHostServices services;
  ModuleSet modules(services);
  for (ModuleKind kind : host::kModuleKinds) {
    if (AnyStepUses(steps, kind)) modules.Load(host::Facts(kind).path(), kind, "fuzz");
  }
  StepRunner runner(modules, run.scene, run.names, run.record, RunOptions{});
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].module == ModuleKind::kTwinflip) {
      host::TestNode* node = run.names.Find(steps[i].node);
      if (node != nullptr && run.scene.nodes().size() + SubTreeSize(*node) > kMostNodes) break;
    }
    runner.Run(static_cast<int>(i + 1), steps[i]);
  }
  std::vector<std::string> faults = host::HostFaults(services, &run.scene);
  for (const std::string& line : modules.StillInUse()) faults.push_back(line);
  if (!faults.empty()) Fail("a host fault", faults.front());
}

// The scene as a run on it with no steps reports it, in full.
std::string SceneReport(Run& run) {
  RunSummary summary;
  summary.source = kSource;
  summary.names = &run.names;
  summary.hostScene = &run.scene;
  WalkTree(run.scene.root().children(),
           [&](const host::TestNode& node, std::size_t depth) { summary.scene.push_back({depth, &node}); });
  std::ostringstream report;
  WriteJson(summary, ReportOptions{false, true}, report);
  return report.str();
}

// What a session leaves in the modules is put back, so that every input
// starts from the same state and replays alone.
void RestoreModules() {
  for (ModuleKind kind : host::kModuleKinds) {
    orvel::fuzz::ModuleUnderTest& module = orvel::fuzz::ModuleUnderTest::Get(kind);
    module.recordedPointMoved = true;
    module.Restore();
  }
}

void RunInput(const SceneInput& input) {
  CheckScanner(input.scene);
  SceneDescription description;
  std::vector<Step> steps;
  try {
    description = ParseScene(input.scene, kSource);
    steps = PlanSteps(input.words, description);
  } catch (const InputError& error) {
    CheckRefusal(error.what(), !input.words.empty());
    return;
  }

  Run first;
  Build(description, first);
  try {
    RunSteps(steps, first);
  } catch (const std::exception& error) {
    Fail("an accepted input failed to run", error.what());
  }
  const std::string saved = SceneText(first.scene, first.names);

  Run second;
  try {
    Build(ParseScene(saved, kSavedSource), second);
  } catch (const InputError& error) {
    Fail("the saved scene does not read back", std::string(error.what()) + "\n" + saved);
  }
  const std::string again = SceneText(second.scene, second.names);
  if (again != saved) Fail("saving the scene read back gives other bytes", saved + "\n---\n" + again);
  if (SceneReport(second) != SceneReport(first)) Fail("the scene read back is another scene", saved);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Loaded before the first input and kept loaded, so that their coverage
  // counters are known to the fuzzer from the start.
  for (ModuleKind kind : host::kModuleKinds) orvel::fuzz::ModuleUnderTest::Get(kind);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  RunInput(Split(data, size));
  RestoreModules();
  return 0;
}
