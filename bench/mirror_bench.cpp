// Speed and host memory of Twinflip's Execute ("SXAX", translation
// corrected, so every run makes every call) on trees of --size nodes, on the
// lean host.
//
// BM_Mirror/<shape> times, interleaved within each of --reps repetitions on
// the same tree: the module; the floor, the very same host calls in the very
// same order from a flat loop over a list prepared in advance; and the peer,
// the plain recursive copy. Counters (medians over the repetitions):
//   module_ns, floor_ns, peer_ns   time per node
//   module/floor, module/peer      ratios within a repetition
//   peak_bytes                     host memory the walk held at its peak
//
// BM_WalkMemory/<depth> reports that peak for a chain of `depth` levels
// below the top node, copied by the module on a thread with a 256 KiB stack.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "host/lean_scene.h"
#include "bench/peer_mirror.h"
#include "tests/mirror/small_stack_thread.h"

namespace orvel::bench {
namespace {

using host::LeanNode;
using host::LeanScene;

// The object every run uses: mirror along X, translation corrected.
struct Twinflip {
  BenchModule& module;
  I3DExSceneOperation8* object;
};

Twinflip& TheTwinflip() {
  static Twinflip twinflip = [] {
    BenchModule& module = BenchModule::Open(host::ModuleKind::kTwinflip);
    I3DExSceneOperation8* object = module.NewObject(host::kMirrorX);
    host::WriteKeepTranslation(object, 0);
    return Twinflip{module, object};
  }();
  return twinflip;
}

enum class Shape { kWide, kRandom, kDeep };

// One top node and 999,999 children below it, for a million nodes.
void GrowWide(LeanScene& scene, std::size_t nodes) {
  LeanNode& top = scene.Add();
  for (std::size_t i = 1; i < nodes; ++i) scene.Add(&top);
}

// A chain, each node the only child of the one before.
void GrowDeep(LeanScene& scene, std::size_t nodes) {
  LeanNode* at = &scene.Add();
  for (std::size_t i = 1; i < nodes; ++i) at = &scene.Add(at);
}

// Forty levels at most, built a level at a time: each node of a level has
// children with a probability chosen so that the levels left can still hold
// the nodes left, and then between one and eight of them. The nodes of one
// level lie side by side in memory, so the depth-first walk jumps about in
// it as it would in a scene built by hand.
void GrowRandom(LeanScene& scene, std::size_t nodes) {
  constexpr int kLevels = 40;
  std::mt19937 random(20261212);
  std::uniform_int_distribution<int> fanOut(1, 8);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  std::vector<LeanNode*> level{&scene.Add()};
  std::size_t made = 1;
  for (int depth = 1; depth < kLevels && made < nodes; ++depth) {
    const double left = static_cast<double>(nodes - made);
    const double growth = std::pow(left / static_cast<double>(level.size()), 1.0 / (kLevels - depth));
    const double parentShare = growth / 4.5;  // 4.5: the mean of one to eight
    std::vector<LeanNode*> next;
    for (std::size_t i = 0; i < level.size() && made < nodes; ++i) {
      // The first node of a level always has children, so no level is empty.
      if (i != 0 && chance(random) >= parentShare) continue;
      for (int child = fanOut(random); child > 0 && made < nodes; --child, ++made) {
        next.push_back(&scene.Add(level[i]));
      }
    }
    level.swap(next);
  }
}

void Grow(LeanScene& scene, Shape shape, std::size_t nodes) {
  switch (shape) {
    case Shape::kWide: GrowWide(scene, nodes); break;
    case Shape::kRandom: GrowRandom(scene, nodes); break;
    case Shape::kDeep: GrowDeep(scene, nodes); break;
  }
}

// The host calls of one run, on node indices of the scene.
enum class Op : uint8_t { kDuplicate, kInsertSibling, kGetFirstChild, kAddChild, kGetNextSibling, kMirror };
struct Step {
  Op op;
  uint32_t node;
  uint32_t other;
};

// The calls of the recursive copy of the top node and of the mirror step,
// worked out from the scene's own links, without recursion.
std::vector<Step> PrepareSteps(LeanScene& scene) {
  LeanNode& top = scene.top();
  std::vector<Step> steps;
  steps.reserve(scene.sourceCount() * 4 + 8);
  steps.push_back({Op::kDuplicate, top.index(), 0});
  steps.push_back({Op::kInsertSibling, top.index(), 0});
  steps.push_back({Op::kGetFirstChild, top.index(), 0});
  std::vector<LeanNode*> parents{&top};
  LeanNode* child = top.firstChild;
  while (child != nullptr) {
    steps.push_back({Op::kDuplicate, child->index(), 0});
    steps.push_back({Op::kGetFirstChild, child->index(), 0});
    if (child->firstChild != nullptr) {
      parents.push_back(child);
      child = child->firstChild;
      continue;
    }
    // Attach and move on; a parent whose children are done is attached in turn.
    for (;;) {
      steps.push_back({Op::kAddChild, parents.back()->index(), child->index()});
      steps.push_back({Op::kGetNextSibling, child->index(), 0});
      if (child->nextSibling != nullptr) {
        child = child->nextSibling;
        break;
      }
      child = parents.back();
      parents.pop_back();
      if (parents.empty()) {
        child = nullptr;
        break;
      }
    }
  }
  steps.push_back({Op::kMirror, top.index(), 0});
  return steps;
}

// The floor: the prepared calls, one after the other. `copies` is indexed
// by the source node's index.
void ReplaySteps(LeanScene& scene, const std::vector<Step>& steps, std::vector<SceneNode*>& copies) {
  for (const Step& step : steps) {
    SceneNode* node = &scene.node(step.node);
    switch (step.op) {
      case Op::kDuplicate:
        copies[step.node] = node->Duplicate(1);
        break;
      case Op::kInsertSibling:
        node->InsertSibling(copies[step.node]);
        break;
      case Op::kGetFirstChild:
        benchmark::DoNotOptimize(node->GetFirstChild());
        break;
      case Op::kAddChild:
        copies[step.node]->AddChild(copies[step.other]);
        break;
      case Op::kGetNextSibling:
        benchmark::DoNotOptimize(node->GetNextSibling());
        break;
      case Op::kMirror: {
        Vector3 pivot{};
        NodeTransform transform{};
        NodeTransform source{};
        Vector3 axisScale{};
        node->GetPivot(&pivot);
        copies[step.node]->GetTransform(&transform);
        node->GetTransform(&source);
        node->GetAxisScale(&axisScale);
        copies[step.node]->SetTransform(&transform);
        break;
      }
    }
  }
}

void BM_Mirror(benchmark::State& state, Shape shape, std::size_t nodes) {
  Twinflip& twinflip = TheTwinflip();
  host::RecordingAllocator& allocator = twinflip.module.services.allocator();
  LeanScene scene(nodes);
  Grow(scene, shape, nodes);
  const std::vector<Step> steps = PrepareSteps(scene);
  std::vector<SceneNode*> copies(scene.sourceCount());
  std::size_t peakBytes = 0;
  Interleaved times;

  const auto run = [&](Variant variant) {
    bool done = true;
    double seconds = 0;
    switch (variant) {
      case kModule: {
        const std::size_t baseline = allocator.liveBytes();
        allocator.ResetPeak();
        seconds = TimeOf([&] { done = twinflip.object->Execute(0, &scene.top(), 0, 0, 0); });
        peakBytes = std::max(peakBytes, allocator.peakBytes() - baseline);
        break;
      }
      case kFloor:
        seconds = TimeOf([&] { ReplaySteps(scene, steps, copies); });
        break;
      case kPeer:
        seconds = TimeOf([&] { done = PeerMirrorDuplicate(&scene.top(), host::kMirrorX, false); });
        break;
      case kVariants:
        break;
    }
    if (!done || scene.copies() != nodes) {
      ReportFailure(std::string(kVariantNames[variant]) + " copied " + std::to_string(scene.copies()) + " of " +
                    std::to_string(nodes) + " nodes");
      state.SkipWithError("the copy is not complete");
    }
    scene.RemoveCopies();
    return seconds;
  };
  times.Measure(state, run, static_cast<double>(nodes));
  state.counters["peak_bytes"] = static_cast<double>(peakBytes);
}

// A chain of `depth` levels below the top node: what the walk keeps of it,
// copied on a thread whose stack is only 256 KiB.
void BM_WalkMemory(benchmark::State& state, std::size_t depth) {
  constexpr std::size_t kStackBytes = 256 * 1024;
  Twinflip& twinflip = TheTwinflip();
  host::RecordingAllocator& allocator = twinflip.module.services.allocator();
  LeanScene scene(depth + 1);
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
  const struct {
    const char* name;
    Shape shape;
  } shapes[] = {{"wide", Shape::kWide}, {"random", Shape::kRandom}, {"deep", Shape::kDeep}};
  for (const auto& shape : shapes) {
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
