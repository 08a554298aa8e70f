// How orvel-scene's own stages grow with the scene: reading (the JSON text
// to a checked scene description), loading (reading, then building the
// host's scene and naming its nodes), running (a pinmark memorize and place
// and a twinflip copy, through the built modules, with the tool's
// bookkeeping of what changed) and reporting (the text report). Two shapes: a flat scene of `nodes` top-level nodes,
// and one chain `nodes` levels deep, whose top the twinflip step copies
// whole.
//
// Each stage is timed alone, as time on the CPU (interleaved_times.h); the
// others run untimed. --size=N is the largest scene (sizes grow tenfold from
// a thousand), --reps=N the repetitions of each.
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "host/scene.h"
#include "host/test_host_services.h"
#include "tools/orvel-scene/plan/step.h"
#include "tools/orvel-scene/read/scene_file.h"
#include "tools/orvel-scene/report/text_report.h"
#include "tools/orvel-scene/run/module_set.h"
#include "tools/orvel-scene/run/node_names.h"
#include "tools/orvel-scene/run/run_summary.h"
#include "tools/orvel-scene/run/scene_builder.h"
#include "tools/orvel-scene/run/scene_changes.h"
#include "tools/orvel-scene/run/step_runner.h"
#include "tools/orvel-scene/run/tree_walk.h"

namespace {

using namespace orvel::scene_tool;
namespace host = orvel::host;

enum Shape : int64_t { kFlat = 0, kChain = 1 };

std::string SceneJson(int64_t nodes, Shape shape) {
  std::string text = "{\"nodes\": {";
  for (int64_t i = 0; i < nodes; ++i) {
    if (i > 0) text += ", ";
    text.append("\"n").append(std::to_string(i)).append("\": {");
    if (shape == kChain && i + 1 < nodes) text.append("\"children\": [\"n").append(std::to_string(i + 1)).append("\"], ");
    text.append("\"transform\": {\"t\": [").append(std::to_string(shape == kChain ? 1 : i)).append(", 0, 0]}}");
  }
  return text + "}}";
}

std::vector<Step> Steps(int64_t nodes, Shape shape) {
  const std::string last = std::to_string(nodes - 1);
  const std::string target = shape == kChain ? "0" : std::to_string(nodes / 2);
  std::vector<std::string> words{"pinmark HMEM n", "pinmark HLPA n", "twinflip SXAY n"};
  words[0].append(last);
  words[1].append(target);
  words[2].append(target);
  return ParseCommandLineSteps(words);
}

// One run of the tool, stage by stage.
struct ToolRun {
  host::TestHostServices services;
  ModuleSet modules{services};
  std::unique_ptr<host::Scene> scene;
  SceneNames names;
  SceneRecord record;
  RunSummary summary;

  ToolRun() {
    modules.Load(host::PinmarkModulePath(), ModuleKind::kPinmark, "bench");
    modules.Load(host::TwinflipModulePath(), ModuleKind::kTwinflip, "bench");
  }

  void Load(const std::string& text) {
    const SceneDescription description = ParseScene(text, "bench");
    scene = std::make_unique<host::Scene>();
    BuildScene(description, *scene);
    names.Update(*scene);
    record.Catch(*scene);
    summary.names = &names;
    summary.hostScene = scene.get();
    WalkTree(scene->root().children(),
             [&](const host::TestNode& node, std::size_t depth) { summary.scene.push_back({depth, &node}); });
  }

  void Run(const std::vector<Step>& steps) {
    StepRunner runner(modules, *scene, names, record, RunOptions{});
    for (std::size_t i = 0; i < steps.size(); ++i) summary.steps.push_back(runner.Run(static_cast<int>(i + 1), steps[i]));
  }

  std::string Report() const {
    std::ostringstream out;
    WriteText(summary, ReportOptions{}, out);
    return out.str();
  }
};

enum class Stage { kRead, kLoad, kRun, kReport };

void Measure(benchmark::State& state, Stage stage) {
  const int64_t nodes = state.range(0);
  const auto shape = static_cast<Shape>(state.range(1));
  const std::string text = SceneJson(nodes, shape);
  const std::vector<Step> steps = Steps(nodes, shape);
  for (auto _ : state) {
    // Read alone, the description is let go of after the clock stops.
    SceneDescription read;
    auto run = stage == Stage::kRead ? nullptr : std::make_unique<ToolRun>();
    if (stage > Stage::kLoad) run->Load(text);
    if (stage == Stage::kReport) run->Run(steps);
    state.SetIterationTime(orvel::bench::TimeOf([&] {
      switch (stage) {
        case Stage::kRead: read = ParseScene(text, "bench"); break;
        case Stage::kLoad: run->Load(text); break;
        case Stage::kRun: run->Run(steps); break;
        case Stage::kReport: benchmark::DoNotOptimize(run->Report()); break;
      }
    }));
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["per_node"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(shape == kChain ? "chain" : "flat");
}

void BM_SceneRead(benchmark::State& state) { Measure(state, Stage::kRead); }
void BM_SceneLoad(benchmark::State& state) { Measure(state, Stage::kLoad); }
void BM_SceneRun(benchmark::State& state) { Measure(state, Stage::kRun); }
void BM_SceneReport(benchmark::State& state) { Measure(state, Stage::kReport); }

}  // namespace

int main(int argc, char** argv) {
  const orvel::bench::BenchOptions options = orvel::bench::TakeBenchOptions(argc, argv);
  using Stage = void (*)(benchmark::State&);
  const std::pair<const char*, Stage> stages[] = {
      {"BM_SceneRead", BM_SceneRead},
      {"BM_SceneLoad", BM_SceneLoad},
      {"BM_SceneRun", BM_SceneRun},
      {"BM_SceneReport", BM_SceneReport}};
  for (const auto& [name, stage] : stages) {
    auto* bench = benchmark::RegisterBenchmark(name, stage);
    for (int64_t shape : {kFlat, kChain}) {
      for (int64_t nodes = 1000; nodes <= static_cast<int64_t>(options.size); nodes *= 10) bench->Args({nodes, shape});
    }
    bench->Iterations(options.reps)->UseManualTime()->Unit(benchmark::kMillisecond);
  }
  return orvel::bench::RunBenchmarks(argc, argv);
}
