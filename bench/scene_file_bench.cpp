// orvel-scene as a user runs it, against a general-purpose JSON reader on
// the same file. For each of three scenes (flat, one chain as deep as the
// scene is large, a random tree) it writes the file, then in each
// repetition runs, in an order that rotates:
//   - the built orvel-scene on the file with three steps (pinmark HMEM on
//     the last node, then pinmark HLPA and twinflip SXAY on the top of the
//     chain, which is copied whole, the tree's second node, which holds
//     about half of it, or the flat scene's middle node), its text report
//     to /dev/null;
//   - the same with --save;
//   - python3's json.load of the file: the yardstick.
// Each is a process of its own: the time is its wall time, the memory its
// peak resident set (wait4). The counters are medians over the
// repetitions; the goals are a time of at most 0.2 of the yardstick's and
// a peak of at most the yardstick's, with and without --save.
//
// --size=N nodes (10^6 by default), --reps=N repetitions (11 by default).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"

extern char** environ;

namespace {

enum Shape : int64_t { kFlat, kChain, kTree };
constexpr const char* kShapeNames[] = {"flat", "chain", "tree"};

// The scene as python3's json.dump writes it.
std::string SceneJson(std::size_t nodes, Shape shape) {
  std::vector<std::vector<std::size_t>> children(nodes);
  std::mt19937_64 random(20);
  for (std::size_t i = 1; i < nodes; ++i) {
    if (shape == kChain) children[i - 1].push_back(i);
    // Each node under one before it, chosen evenly: a tree some 2 ln n deep.
    if (shape == kTree) children[std::uniform_int_distribution<std::size_t>(0, i - 1)(random)].push_back(i);
  }
  std::string text = "{\"nodes\": {";
  for (std::size_t i = 0; i < nodes; ++i) {
    if (i > 0) text += ", ";
    const std::string x = std::to_string(shape == kFlat ? i : 1);
    text += "\"n" + std::to_string(i) + "\": {\"transform\": {\"t\": [" + x + ", 0, 0]}";
    if (!children[i].empty()) {
      text += ", \"children\": [";
      for (std::size_t c = 0; c < children[i].size(); ++c) {
        text += (c > 0 ? ", \"n" : "\"n") + std::to_string(children[i][c]) + "\"";
      }
      text += "]";
    }
    text += "}";
  }
  return text + "}}";
}

std::vector<std::string> StepWords(std::size_t nodes, Shape shape) {
  // The chain is copied whole; the tree's second node holds about half of
  // it; the flat scene's middle node is copied alone.
  const std::string target = shape == kChain ? "n0" : shape == kTree ? "n1" : "n" + std::to_string(nodes / 2);
  return {"pinmark HMEM n" + std::to_string(nodes - 1), "pinmark HLPA " + target, "twinflip SXAY " + target};
}

struct Cost {
  double seconds;
  double peakBytes;
};

// Runs `arguments` with its standard output to /dev/null; ends the program
// when it fails.
Cost RunProcess(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "scene_file_bench: cannot run %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "scene_file_bench: %s failed (status %d)\n", argv[0], status);
    std::exit(1);
  }
  // ru_maxrss counts kilobytes on Linux.
  return {elapsed.count(), 1024.0 * static_cast<double>(usage.ru_maxrss)};
}

std::size_t g_nodes = 1000000;

enum Variant { kTool, kSave, kJsonLoad, kVariants };

void BM_SceneFile(benchmark::State& state) {
  const auto shape = static_cast<Shape>(state.range(0));
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("scene_file_bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string scene = (folder / (std::string(kShapeNames[shape]) + ".json")).string();
  const std::string saved = (folder / "saved.json").string();
  std::ofstream(scene, std::ios::binary) << SceneJson(g_nodes, shape);

  std::vector<std::string> tool{ORVEL_SCENE_TOOL, scene};
  for (const std::string& word : StepWords(g_nodes, shape)) tool.push_back(word);
  std::vector<std::string> save = tool;
  save.insert(save.begin() + 1, {"--save", saved});
  const std::vector<std::string> jsonLoad{"python3", "-c", "import json, sys; json.load(open(sys.argv[1]))", scene};
  const std::vector<std::string>* commands[kVariants] = {&tool, &save, &jsonLoad};

  std::vector<Cost> costs[kVariants];
  // Once untimed each, so that every timed run finds the file in the cache.
  for (const auto* command : commands) RunProcess(*command);
  int repetition = 0;
  for (auto _ : state) {
    for (int turn = 0; turn < kVariants; ++turn) {
      const int variant = (repetition + turn) % kVariants;
      costs[variant].push_back(RunProcess(*commands[variant]));
    }
    ++repetition;
    state.SetIterationTime(costs[kTool].back().seconds);
  }
  std::filesystem::remove_all(folder);

  const auto median = [&](int variant, bool memory, int base = -1) {
    std::vector<double> values;
    for (std::size_t i = 0; i < costs[variant].size(); ++i) {
      const Cost& c = costs[variant][i];
      double value = memory ? c.peakBytes : c.seconds;
      if (base >= 0) value /= memory ? costs[base][i].peakBytes : costs[base][i].seconds;
      values.push_back(value);
    }
    return orvel::bench::Median(values);
  };
  state.counters["tool_s"] = median(kTool, false);
  state.counters["save_s"] = median(kSave, false);
  state.counters["json_load_s"] = median(kJsonLoad, false);
  state.counters["tool_MB"] = median(kTool, true) / 1e6;
  state.counters["save_MB"] = median(kSave, true) / 1e6;
  state.counters["json_load_MB"] = median(kJsonLoad, true) / 1e6;
  const double timeRatio = std::max(median(kTool, false, kJsonLoad), median(kSave, false, kJsonLoad));
  const double memoryRatio = std::max(median(kTool, true, kJsonLoad), median(kSave, true, kJsonLoad));
  state.counters["tool/json_time"] = median(kTool, false, kJsonLoad);
  state.counters["save/json_time"] = median(kSave, false, kJsonLoad);
  state.counters["tool/json_mem"] = median(kTool, true, kJsonLoad);
  state.counters["save/json_mem"] = median(kSave, true, kJsonLoad);
  state.counters["goal_time"] = timeRatio <= 0.2 ? 1 : 0;
  state.counters["goal_mem"] = memoryRatio <= 1.0 ? 1 : 0;
  state.SetLabel(kShapeNames[shape]);
}

}  // namespace

int main(int argc, char** argv) {
  const orvel::bench::BenchOptions options = orvel::bench::TakeBenchOptions(argc, argv);
  g_nodes = options.size;
  auto* bench = benchmark::RegisterBenchmark("BM_SceneFile", BM_SceneFile);
  for (int64_t shape : {kFlat, kChain, kTree}) bench->Arg(shape);
  bench->Iterations(options.reps)->UseManualTime()->Unit(benchmark::kMillisecond);
  return orvel::bench::RunBenchmarks(argc, argv);
}
