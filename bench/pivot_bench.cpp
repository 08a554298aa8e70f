// Speed of Pinmark's Execute on a node whose list holds --size entries, on
// the lean host (pivot_case.h).
//
// BM_PivotPlace times, interleaved within each of --reps repetitions: the
// module, the floor and the peer. Counters (medians over the repetitions):
//   module_ns, floor_ns, peer_ns   time per list entry
//   module/floor, module/peer      ratios within a repetition
//   allocations                    requests the module's runs made of the host
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/pivot_case.h"

namespace orvel::bench {
namespace {

void BM_PivotPlace(benchmark::State& state, std::size_t entries) {
  PivotCase bench(entries);
  Measure(state, bench, static_cast<double>(entries));
  state.counters["allocations"] = static_cast<double>(bench.allocations());
}

}  // namespace
}  // namespace orvel::bench

int main(int argc, char** argv) {
  const orvel::bench::BenchOptions options = orvel::bench::TakeBenchOptions(argc, argv);
  benchmark::RegisterBenchmark("BM_PivotPlace", orvel::bench::BM_PivotPlace, options.size)
      ->Iterations(options.reps)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  return orvel::bench::RunBenchmarks(argc, argv);
}
