// The mirror benchmark's input and its three runs, for the Google Benchmark
// program and the plain harness alike: Twinflip's Execute ("SXAX",
// translation corrected, so every run makes every call) on a tree of the
// lean host; the floor, the very same host calls in the very same order from
// a flat loop over a list prepared in advance; and the peer, the plain
// recursive copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_module.h"
#include "bench/interleaved_times.h"
#include "host/lean_scene.h"

namespace orvel::bench {

// The object every run uses: mirror along X, translation corrected.
struct Twinflip {
  BenchModule& module;
  I3DExSceneOperation8* object;
};
Twinflip& TheTwinflip();

enum class Shape { kWide, kRandom, kDeep };
struct NamedShape {
  const char* name;
  Shape shape;
};
inline constexpr NamedShape kShapes[] = {{"wide", Shape::kWide}, {"random", Shape::kRandom}, {"deep", Shape::kDeep}};

// A chain of `nodes`, each node the only child of the one before.
void GrowDeep(host::LeanScene& scene, std::size_t nodes);

class MirrorCase {
 public:
  MirrorCase(Shape shape, std::size_t nodes);
  MirrorCase(const MirrorCase&) = delete;
  MirrorCase& operator=(const MirrorCase&) = delete;

  // Seconds of one run of `variant`, whose copies are then removed. A run
  // that copied fewer than every node is a failure (ReportFailure).
  double Run(Variant variant);
  bool failed() const { return failed_; }
  // Host memory the module's walk held at its peak, over all its runs.
  std::size_t peakBytes() const { return peakBytes_; }

  // The host calls of one run, on node indices of the scene.
  enum class Op : uint8_t { kDuplicate, kInsertSibling, kGetFirstChild, kAddChild, kGetNextSibling, kMirror };
  struct Step {
    Op op;
    uint32_t node;
    uint32_t other;
  };

 private:
  void ReplaySteps();

  Twinflip& twinflip_;
  std::size_t nodes_;
  host::LeanScene scene_;
  std::vector<Step> steps_;
  // The copy of each source node, by its index: the floor's own record.
  std::vector<SceneNode*> copies_;
  std::size_t peakBytes_ = 0;
  bool failed_ = false;
};

}  // namespace orvel::bench
