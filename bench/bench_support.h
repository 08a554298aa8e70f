// What both benchmark programs share: the module under test, loaded and
// bound once; the size and repetition options; medians of interleaved
// repetitions; and a main that runs everything on a large stack.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/extension_interfaces.h"
#include "host/module_library.h"
#include "host/test_host_services.h"

namespace orvel::bench {

// The modules' class ids; the benchmarks spell them nowhere else.
// {5ED17F01-8588-11D2-B7A5-F35813A8BA80}
inline constexpr GUID kPinmarkClassId = {0x5ED17F01, 0x8588, 0x11D2, {0xB7, 0xA5, 0xF3, 0x58, 0x13, 0xA8, 0xBA, 0x80}};
// {EB214160-833B-11D2-B092-0000F43AF527}
inline constexpr GUID kTwinflipClassId = {0xEB214160, 0x833B, 0x11D2, {0xB0, 0x92, 0x00, 0x00, 0xF4, 0x3A, 0xF5, 0x27}};

// A module bound to its own HostServices for the whole program. The
// services' allocator shows what the module asks of the host.
struct BenchModule {
  host::TestHostServices services;
  std::unique_ptr<host::ModuleLibrary> library;
  GUID classId;

  // Loads the module at `path` and binds it; ends the program on failure.
  static BenchModule& Open(const std::string& path, const GUID& classId);
  // A new extension object whose OperationData starts with `option`.
  I3DExSceneOperation8* NewObject(OptionCode option);
};

// --size=N (tree nodes, list entries) and --reps=N, taken out of argv before
// Google Benchmark reads the rest.
struct BenchOptions {
  std::size_t size = 1000000;
  int reps = 11;
};
BenchOptions TakeBenchOptions(int& argc, char** argv);

double Median(std::vector<double> values);

// The three things a benchmark times on the same input: the module's
// Execute; the floor, the same host calls issued by a flat loop, which is
// what the host itself costs; and the peer, the operation written straight
// from its rules, which is what a user would otherwise run.
enum Variant { kModule, kFloor, kPeer, kVariants };
inline constexpr const char* kVariantNames[kVariants] = {"module", "floor", "peer"};

// Times of the variants, taken in turn within each repetition and in an
// order that rotates from one repetition to the next, so that a change of
// load on the machine falls on all of them alike. Ratios are medians of the
// ratios within each repetition.
class Interleaved {
 public:
  // Runs every variant once untimed (the first run of each pays for memory
  // the host touches for the first time), then one repetition per
  // iteration of `state`, each variant timed by `run(variant)`, which
  // answers seconds. The module's time is the iteration's time; the
  // counters are <variant>_ns per item, module/floor and module/peer.
  template <typename Run>
  void Measure(benchmark::State& state, Run&& run, double items) {
    for (int variant = 0; variant < kVariants; ++variant) run(static_cast<Variant>(variant));
    for (auto _ : state) {
      for (int turn = 0; turn < kVariants; ++turn) {
        const int variant = (repetitions_ + turn) % kVariants;
        Record(variant, run(static_cast<Variant>(variant)));
      }
      ++repetitions_;
      state.SetIterationTime(seconds_[kModule].back());
    }
    Report(state, items);
  }
  double MedianSeconds(int variant) const;
  double MedianRatio(int variant, int base) const;

 private:
  void Report(benchmark::State& state, double items) const;
  void Record(int variant, double seconds);

  std::vector<double> seconds_[kVariants];
  int repetitions_ = 0;
};

// Seconds of the calling thread's own time on the CPU that `work()` takes.
// Time on the CPU rather than on the clock: on a machine shared with other
// programs, time spent waiting for a CPU is not the code's.
double ThreadSeconds();
template <typename Work>
double TimeOf(Work&& work) {
  const double start = ThreadSeconds();
  work();
  return ThreadSeconds() - start;
}

// Marks the run as failed: the program exits non-zero once all have run.
void ReportFailure(const std::string& what);

// Initializes Google Benchmark, runs the registered benchmarks on a thread
// with a stack of 1 GiB (the plain recursive copy of a million-level chain
// needs one) and answers the program's exit status.
int RunBenchmarks(int argc, char** argv);

}  // namespace orvel::bench
