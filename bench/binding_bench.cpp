// What bindings cost the process outside the host's memory. Every Initialize
// of every object binds its module again, so a long host session binds as
// often as it makes objects; whatever a binding leaves with the C runtime
// (a termination routine registered once more, say) piles up until the
// module is unloaded.
//
// BM_Bindings binds one module `bindings` times to the same host, after one
// binding that may register what a load needs, and reports:
//   heap_growth  bytes the C runtime's heap grew by over those bindings
//   per_binding  heap_growth / bindings
//
// The host records no ids, so that its own bookkeeping adds nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "host/module_contract.h"
#include "host/module_session.h"
#include "host/process_heap.h"

namespace {

using orvel::host::ModuleKind;

void BM_Bindings(benchmark::State& state, ModuleKind kind) {
  const int64_t bindings = state.range(0);
  double growth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    orvel::host::TestHostServices services;
    services.recordQueries = false;
    auto session = std::make_unique<orvel::host::ModuleSession>(kind, services);
    std::string error;
    if (!session->Load(&error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const std::optional<std::size_t> before = orvel::host::ProcessHeapBytesInUse();
    if (!before) {
      state.SkipWithError("this platform gives no count of its heap in use");
      return;
    }
    state.ResumeTiming();
    for (int64_t i = 0; i < bindings; ++i) session->library().InitRDCom(&services);
    state.PauseTiming();
    growth = static_cast<double>(*orvel::host::ProcessHeapBytesInUse()) - static_cast<double>(*before);
    session.reset();
    state.ResumeTiming();
  }
  state.counters["heap_growth"] = growth;
  state.counters["per_binding"] = growth / static_cast<double>(bindings);
}

BENCHMARK_CAPTURE(BM_Bindings, Pinmark, ModuleKind::kPinmark)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bindings, Twinflip, ModuleKind::kTwinflip)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
