/*
 * Gives the benchmark programs one main body: status 2 for unknown arguments, and 1 when no
 * large-stack thread starts or any case reported a failure.
 */
#include "bench/bench_support.h"

#include <cstdio>

namespace orvel::bench {

namespace {

void RunRegistered(void*) {
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

}  // namespace

int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  if (!RunOnLargeStack(RunRegistered, nullptr)) {
    std::fprintf(stderr, "no thread with a large stack\n");
    return 1;
  }
  return AnyFailure() ? 1 : 0;
}

}  // namespace orvel::bench
