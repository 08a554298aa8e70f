// The benchmarks of mirror_bench and pivot_bench, on the same scenes against
// the same floor and peers, for a build without Google Benchmark: the 32-bit
// Windows build, which times the shipped .rdx files where users run them.
//
// Prints on standard output, as Google Benchmark's JSON does (so that
// bench/report.py reads either), one entry per benchmark with the counters
// of Interleaved::Counters, cpu_share, and, for the mirror, peak_bytes, and
// for the pivot, allocations. Ends by saying on standard error how many
// benchmarks ran, every run complete, or exits non-zero: an emulator can end
// a program early and still exit 0, so only that line shows the run went
// through.
//
// Options: --size=N (tree nodes, list entries; a million by default),
// --reps=N (11 by default).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_module.h"
#include "bench/interleaved_times.h"
#include "bench/mirror_case.h"
#include "bench/pivot_case.h"

namespace orvel::bench {
namespace {

using Counters = std::vector<std::pair<std::string, double>>;

struct Result {
  std::string name;
  Counters counters;
};

// The thread's time on the CPU, in the scheduler's coarse ticks: fine over
// all the repetitions of a benchmark, not for one run.
double ThreadCpuSeconds() {
  FILETIME created;
  FILETIME exited;
  FILETIME kernel;
  FILETIME user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto ticks = [](const FILETIME& time) {
    return static_cast<double>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) * 100e-9;
}

// The counters of Interleaved::Counters, and cpu_share: how much of the
// clock's time over the repetitions this thread was on the CPU. On a
// machine shared with other programs the clock also counts the time spent
// waiting for one, which this shows.
template <typename Case>
Counters Time(Case& bench, const BenchOptions& options) {
  Interleaved times;
  const auto run = [&bench](Variant variant) { return bench.Run(variant); };
  times.WarmUp(run);
  const double cpuStart = ThreadCpuSeconds();
  const double clockStart = RunSeconds();
  for (int rep = 0; rep < options.reps && !bench.failed(); ++rep) times.Repeat(run);
  const double share = (ThreadCpuSeconds() - cpuStart) / (RunSeconds() - clockStart);
  Counters counters = times.Counters(static_cast<double>(options.size));
  counters.emplace_back("cpu_share", share);
  return counters;
}

struct Job {
  BenchOptions options;
  std::vector<Result> results;
};

void RunAll(void* argument) {
  Job& job = *static_cast<Job*>(argument);
  for (const NamedShape& shape : kShapes) {
    MirrorCase bench(shape.shape, job.options.size);
    Counters counters = Time(bench, job.options);
    counters.emplace_back("peak_bytes", static_cast<double>(bench.peakBytes()));
    job.results.push_back({std::string("BM_Mirror/") + shape.name, std::move(counters)});
  }
  PivotCase bench(job.options.size);
  Counters counters = Time(bench, job.options);
  counters.emplace_back("allocations", static_cast<double>(bench.allocations()));
  job.results.push_back({"BM_PivotPlace", std::move(counters)});
}

void PrintJson(const Job& job) {
  std::printf("{\n  \"size\": %zu,\n  \"reps\": %d,\n  \"benchmarks\": [", job.options.size, job.options.reps);
  const char* between = "\n";
  for (const Result& result : job.results) {
    std::printf("%s    {\"name\": \"%s\"", between, result.name.c_str());
    for (const auto& [name, value] : result.counters) std::printf(", \"%s\": %.17g", name.c_str(), value);
    std::printf("}");
    between = ",\n";
  }
  std::printf("\n  ]\n}\n");
}

}  // namespace
}  // namespace orvel::bench

int main(int argc, char** argv) {
  using namespace orvel::bench;
  Job job{TakeBenchOptions(argc, argv), {}};
  if (argc > 1) {
    std::fprintf(stderr, "unknown option %s (--size=N, --reps=N)\n", argv[1]);
    return 2;
  }
  if (!RunOnLargeStack(RunAll, &job)) {
    std::fprintf(stderr, "no thread with a large stack\n");
    return 1;
  }
  PrintJson(job);
  std::fflush(stdout);
  if (AnyFailure()) return 1;
  std::fprintf(stderr, "rdx_bench: %zu benchmarks, every run complete\n", job.results.size());
  return 0;
}
