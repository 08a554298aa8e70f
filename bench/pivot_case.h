// The pivot benchmark's input and its three runs, for the Google Benchmark
// program and the plain harness alike: Pinmark's Execute ("HLPA" with a
// recorded point, so every run also makes the writing calls) on a node whose
// list holds the given number of entries, the node itself first, on the lean
// host; the floor, the very same host calls (the list, and per entry the
// query, the three reads and the release, then the node's reads and writes)
// from a flat loop without any arithmetic; and the peer, the plain loop that
// maps and compares each corner in turn.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bench/bench_module.h"
#include "bench/interleaved_times.h"
#include "host/lean_scene.h"

namespace orvel::bench {

class PivotCase {
 public:
  explicit PivotCase(std::size_t entries);
  PivotCase(const PivotCase&) = delete;
  PivotCase& operator=(const PivotCase&) = delete;

  // Seconds of one run of `variant`, on the node as it was made. A run that
  // did not place the node is a failure (ReportFailure).
  double Run(Variant variant);
  bool failed() const { return failed_; }
  // Requests the module's runs made of the host's allocator.
  uint64_t allocations() const { return allocations_; }

 private:
  BenchModule& module_;
  I3DExSceneOperation8* place_;
  host::LeanScene scene_;
  NodeTransform startPlacement_;
  Vector3 startPivot_;
  uint64_t allocations_ = 0;
  bool failed_ = false;
};

}  // namespace orvel::bench
