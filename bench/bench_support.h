// How the Google Benchmark programs time the shared benchmark cases
// (mirror_case.h, pivot_case.h), and a main that runs them on a large stack.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/bench_module.h"
#include "bench/interleaved_times.h"

namespace orvel::bench {

// Warms `bench` up, then takes one interleaved repetition per iteration of
// `state`; the module's time is the iteration's time, and the counters are
// those of Interleaved::Counters. A run that fails skips the benchmark.
template <typename Case>
void Measure(benchmark::State& state, Case& bench, double items) {
  Interleaved times;
  const auto run = [&bench](Variant variant) { return bench.Run(variant); };
  times.WarmUp(run);
  if (bench.failed()) state.SkipWithError("a run was not complete");
  for (auto _ : state) {
    state.SetIterationTime(times.Repeat(run));
    if (bench.failed()) {
      state.SkipWithError("a run was not complete");
      break;
    }
  }
  for (const auto& [name, value] : times.Counters(items)) state.counters[name] = value;
}

// Initializes Google Benchmark, runs the registered benchmarks on a large
// stack (RunOnLargeStack) and answers the program's exit status.
int RunBenchmarks(int argc, char** argv);

}  // namespace orvel::bench
