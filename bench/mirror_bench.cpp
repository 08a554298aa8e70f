// Speed and host memory of Twinflip's Execute on trees of --size nodes, on
// the lean host (mirror_case.h).
//
// BM_Mirror/<shape> times, interleaved within each of --reps repetitions on
// the same tree: the module, the floor and the peer. Counters (medians over
// the repetitions):
//   module_ns, floor_ns, peer_ns   time per node
//   module/floor, module/peer      ratios within a repetition
//   peak_bytes                     host memory the walk held at its peak
//
// BM_WalkMemory/<depth> reports that peak for a chain of `depth` levels
// below the top node, copied by the module on a thread with a 256 KiB stack.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/bench_support.h"
#include "bench/mirror_case.h"
#include "host/lean_scene.h"
#include "tests/mirror/small_stack_thread.h"

namespace orvel::bench {
namespace {

void BM_Mirror(benchmark::State& state, Shape shape, std::size_t nodes) {
  MirrorCase bench(shape, nodes);
  Measure(state, bench, static_cast<double>(nodes));
  state.counters["peak_bytes"] = static_cast<double>(bench.peakBytes());
}

// A chain of `depth` levels below the top node: what the walk keeps of it,
// copied on a thread whose stack is only 256 KiB.
void BM_WalkMemory(benchmark::State& state, std::size_t depth) {
  constexpr std::size_t kStackBytes = 256 * 1024;
  Twinflip& twinflip = TheTwinflip();
  host::RecordingAllocator& allocator = twinflip.module.services.allocator();
  host::LeanScene scene(depth + 1);
  GrowDeep(scene, depth + 1);
  std::size_t peakBytes = 0;
  for (auto _ : state) {
    const std::size_t baseline = allocator.liveBytes();
    allocator.ResetPeak();
    bool done = false;
    const bool started = mirror_test::ExecuteOnSmallStack(kStackBytes, twinflip.object, &scene.top(), &done);
    peakBytes = allocator.peakBytes() - baseline;
    state.PauseTiming();
    if (!started || !done || scene.copies() != depth + 1) {
      ReportFailure("the chain of " + std::to_string(depth) + " levels is not copied on a 256 KiB stack");
      state.SkipWithError("the chain is not copied");
    }
    scene.RemoveCopies();
    state.ResumeTiming();
  }
  state.counters["depth"] = static_cast<double>(depth);
  state.counters["stack_bytes"] = static_cast<double>(kStackBytes);
  state.counters["peak_bytes"] = static_cast<double>(peakBytes);
}

void Register(const BenchOptions& options) {
  for (const NamedShape& shape : kShapes) {
    benchmark::RegisterBenchmark((std::string("BM_Mirror/") + shape.name).c_str(), BM_Mirror, shape.shape,
                                 options.size)
        ->Iterations(options.reps)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  for (const std::size_t depth : {std::size_t{10}, std::size_t{47}, std::size_t{48}, std::size_t{49},
                                  std::size_t{50}, std::size_t{100}, std::size_t{1000}, std::size_t{100000},
                                  std::size_t{1000000}}) {
    if (depth > options.size) continue;
    benchmark::RegisterBenchmark(("BM_WalkMemory/" + std::to_string(depth)).c_str(), BM_WalkMemory, depth)
        ->Iterations(1)
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace
}  // namespace orvel::bench

int main(int argc, char** argv) {
  const orvel::bench::BenchOptions options = orvel::bench::TakeBenchOptions(argc, argv);
  orvel::bench::Register(options);
  return orvel::bench::RunBenchmarks(argc, argv);
}
