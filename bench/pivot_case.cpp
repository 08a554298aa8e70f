/*
 * Holds the pivot benchmark's one shared module and place object, builds a node list, and times
 * three variants on it. ThePinmark opens the module once per process and records a point before
 * making the place object. Every PivotCase takes that module and object, builds its own scene and
 * keeps the owner's starting placement and pivot. Run restores those before each timed run, so the
 * variants can be interleaved in any order. For module runs, it also adds up the host allocation
 * requests.
 */
#include "bench/pivot_case.h"

#include <random>
#include <string>

#include "bench/peer_pivot.h"

namespace orvel::bench {

namespace {

using host::LeanNode;
using host::LeanScene;
using host::ListGeometry;

// The point the memorize run records: pivot (1, 2, 3) under the identity.
constexpr Vector3 kRecorded = {1, 2, 3};

struct Pinmark {
  BenchModule& module;
  I3DExSceneOperation8* place;
};

Pinmark& ThePinmark() {
  // The static's initializer runs on the first call only, so every PivotCase shares one module and
  // one place object, whatever its entry count.
  static Pinmark pinmark = [] {
    BenchModule& module = BenchModule::Open(host::ModuleKind::kPinmark);
    LeanScene scene(1);
    LeanNode& source = scene.Add();
    source.pivot = kRecorded;
    I3DExSceneOperation8* memorize = module.NewObject(host::kMemorize);
    // The memorize run executes on a throwaway one-node scene whose pivot is kRecorded, before the
    // place object is made; its object is then released.
    memorize->Execute(0, &source, 0, 0, 0);
    memorize->Release();
    return Pinmark{module, module.NewObject(host::kPlace)};
  }();
  return pinmark;
}

// A quarter turn about z, with a random translation and scale: the values,
// not the rotation, are what matters.
NodeTransform RandomTransform(std::mt19937& random) {
  std::uniform_real_distribution<float> spread(-50.0f, 50.0f);
  std::uniform_real_distribution<float> scale(0.5f, 2.0f);
  return NodeTransform{{0, -1, 0, 1, 0, 0, 0, 0, 1}, {spread(random), spread(random), spread(random)}, scale(random)};
}

// The owner lists itself first, then `entries` - 1 other nodes with random
// boxes and frames.
void BuildList(LeanScene& scene, std::size_t entries) {
  // A fixed seed gives every PivotCase of the same size the same list, so runs stay comparable.
  std::mt19937 random(20261211);
  std::uniform_real_distribution<float> corner(-5.0f, 5.0f);
  LeanNode& owner = scene.Add();
  // The owner's own entry comes first and gets the unit box from -1 to 1.
  scene.ListNode(owner, ListGeometry{RandomTransform(random), {-1, -1, -1, 1, 1, 1}});
  for (std::size_t i = 1; i < entries; ++i) {
    LeanNode& listed = scene.Add();
    listed.axisScale = {1.0f, 2.0f, 0.5f};
    scene.ListNode(listed, ListGeometry{RandomTransform(random), {corner(random), corner(random), corner(random),
                                                                   corner(random), corner(random), corner(random)}});
  }
}

// The floor: the module's host calls and nothing else.
void HostCalls(SceneNode* node) {
  int32_t count = 0;
  NodeListEntry* list = nullptr;
  node->GetNodeList(&count, &list);
  // These are the same host calls the module makes per entry: the query, three reads and the
  // release.
  for (int32_t i = 0; i < count; ++i) {
    SceneNode* listed = nullptr;
    list[i].node->QueryInterface(&host::kIdSceneNode, reinterpret_cast<void**>(&listed));
    NodeTransform frame;
    BoundingBox box;
    Vector3 axisScale;
    listed->GetFrameTransform(&frame);
    listed->GetBoundingBox(&box, 0);
    listed->GetAxisScale(&axisScale);
    Keep(frame);
    Keep(box);
    Keep(axisScale);
    listed->Release();
  }
  node->ReleaseNodeList();
  NodeTransform placement;
  Vector3 axisScale;
  node->GetPlacement(&placement);
  node->GetAxisScale(&axisScale);
  const Vector3 pivot = {0, 0, 0};
  node->BeginChange();
  node->PrepareChange();
  node->SetPlacement(&placement, 0);
  node->SetPivot(&pivot);
  node->EndChange();
}

}  // namespace

PivotCase::PivotCase(std::size_t entries)
    : module_(ThePinmark().module), place_(ThePinmark().place), scene_(entries) {
  BuildList(scene_, entries);
  startPlacement_ = scene_.top().transform;
  startPivot_ = scene_.top().pivot;
}

double PivotCase::Run(Variant variant) {
  LeanNode& owner = scene_.top();
  // The place run writes the owner's placement and pivot; without this reset, each later run would
  // start from the previous run's result.
  owner.transform = startPlacement_;
  owner.pivot = startPivot_;
  bool done = true;
  double seconds = 0;
  switch (variant) {
    case kModule: {
      const uint64_t before = module_.services.allocateCalls();
      seconds = TimeOf([&] { done = place_->Execute(0, &owner, 0, 0, 0); });
      // Only the difference across this one Execute is counted, summed over every module run of
      // this case.
      allocations_ += module_.services.allocateCalls() - before;
      break;
    }
    case kFloor:
      seconds = TimeOf([&] { HostCalls(&owner); });
      break;
    case kPeer:
      seconds = TimeOf([&] { done = PeerPlace(&owner, kRecorded); });
      break;
    // kVariants is not a run: it returns 0 seconds and never reports a failure.
    case kVariants:
      break;
  }
  if (!done) {
    ReportFailure(std::string(kVariantNames[variant]) + " did not place the node");
    // Once set, failed_ stays set for the case's lifetime.
    failed_ = true;
  }
  return seconds;
}

}  // namespace orvel::bench
