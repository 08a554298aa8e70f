// What bindings cost the process outside the host's memory. Every Initialize
// of every object binds its module again, so a long host session binds as
// often as it makes objects; whatever a binding leaves with the C runtime
// (a termination routine registered once more, say) piles up until the
// module is unloaded.
//
// BM_Bindings binds a freshly loaded module --size times (100,000 unless
// given) to the same host and reports:
//   heap_growth  bytes the C runtime's heap grew by over those bindings
//   per_binding  heap_growth / bindings
//
// The host records no ids, so that its own bookkeeping adds nothing.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "bench/bench_support.h"
#include "host/module_contract.h"
#include "host/module_session.h"
#include "host/process_heap.h"

namespace orvel::bench {
namespace {

void BM_Bindings(benchmark::State& state, host::ModuleKind kind, std::size_t bindings) {
  double growth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    host::TestHostServices services;
    services.recordQueries = false;
    auto session = std::make_unique<host::ModuleSession>(kind, services);
    std::string error;
    if (!session->Load(&error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const std::optional<std::size_t> before = host::ProcessHeapBytesInUse();
    if (!before) {
      state.SkipWithError("this platform gives no count of its heap in use");
      return;
    }
    state.ResumeTiming();
    for (std::size_t i = 0; i < bindings; ++i) session->library().InitRDCom(&services);
    state.PauseTiming();
    growth = static_cast<double>(*host::ProcessHeapBytesInUse()) - static_cast<double>(*before);
    session.reset();
    state.ResumeTiming();
  }
  state.counters["bindings"] = static_cast<double>(bindings);
  state.counters["heap_growth"] = growth;
  state.counters["per_binding"] = growth / static_cast<double>(bindings);
}

}  // namespace
}  // namespace orvel::bench

int main(int argc, char** argv) {
  using orvel::host::ModuleKind;
  constexpr std::size_t kDefaultBindings = 100000;
  const bool sized = [&] {
    for (int i = 1; i < argc; ++i) {
      if (std::string(argv[i]).rfind("--size=", 0) == 0) return true;
    }
    return false;
  }();
  const orvel::bench::BenchOptions options = orvel::bench::TakeBenchOptions(argc, argv);
  const std::size_t bindings = sized ? options.size : kDefaultBindings;
  for (const ModuleKind kind : orvel::host::kModuleKinds) {
    benchmark::RegisterBenchmark((std::string("BM_Bindings/") + orvel::host::Facts(kind).className).c_str(),
                                 orvel::bench::BM_Bindings, kind, bindings)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
