#include "bench/mirror_case.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "bench/peer_mirror.h"

namespace orvel::bench {

namespace {

using host::LeanNode;
using host::LeanScene;
using Op = MirrorCase::Op;
using Step = MirrorCase::Step;

// One top node and nodes - 1 children below it.
void GrowWide(LeanScene& scene, std::size_t nodes) {
  LeanNode& top = scene.Add();
  for (std::size_t i = 1; i < nodes; ++i) scene.Add(&top);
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

}  // namespace

Twinflip& TheTwinflip() {
  static Twinflip twinflip = [] {
    BenchModule& module = BenchModule::Open(host::ModuleKind::kTwinflip);
    I3DExSceneOperation8* object = module.NewObject(host::kMirrorX);
    host::WriteKeepTranslation(object, 0);
    return Twinflip{module, object};
  }();
  return twinflip;
}

void GrowDeep(LeanScene& scene, std::size_t nodes) {
  LeanNode* at = &scene.Add();
  for (std::size_t i = 1; i < nodes; ++i) at = &scene.Add(at);
}

MirrorCase::MirrorCase(Shape shape, std::size_t nodes) : twinflip_(TheTwinflip()), nodes_(nodes), scene_(nodes) {
  Grow(scene_, shape, nodes);
  steps_ = PrepareSteps(scene_);
  copies_.resize(scene_.sourceCount());
}

// The floor: the prepared calls, one after the other.
void MirrorCase::ReplaySteps() {
  for (const Step& step : steps_) {
    SceneNode* node = &scene_.node(step.node);
    switch (step.op) {
      case Op::kDuplicate:
        copies_[step.node] = node->Duplicate(1);
        break;
      case Op::kInsertSibling:
        node->InsertSibling(copies_[step.node]);
        break;
      case Op::kGetFirstChild:
        Keep(node->GetFirstChild());
        break;
      case Op::kAddChild:
        copies_[step.node]->AddChild(copies_[step.other]);
        break;
      case Op::kGetNextSibling:
        Keep(node->GetNextSibling());
        break;
      case Op::kMirror: {
        Vector3 pivot{};
        NodeTransform transform{};
        NodeTransform source{};
        Vector3 axisScale{};
        node->GetPivot(&pivot);
        copies_[step.node]->GetTransform(&transform);
        node->GetTransform(&source);
        node->GetAxisScale(&axisScale);
        copies_[step.node]->SetTransform(&transform);
        break;
      }
    }
  }
}

double MirrorCase::Run(Variant variant) {
  host::RecordingAllocator& allocator = twinflip_.module.services.allocator();
  bool done = true;
  double seconds = 0;
  switch (variant) {
    case kModule: {
      const std::size_t baseline = allocator.liveBytes();
      allocator.ResetPeak();
      seconds = TimeOf([&] { done = twinflip_.object->Execute(0, &scene_.top(), 0, 0, 0); });
      peakBytes_ = std::max(peakBytes_, allocator.peakBytes() - baseline);
      break;
    }
    case kFloor:
      seconds = TimeOf([&] { ReplaySteps(); });
      break;
    case kPeer:
      seconds = TimeOf([&] { done = PeerMirrorDuplicate(&scene_.top(), host::kMirrorX, false); });
      break;
    case kVariants:
      break;
  }
  if (!done || scene_.copies() != nodes_) {
    ReportFailure(std::string(kVariantNames[variant]) + " copied " + std::to_string(scene_.copies()) + " of " +
                  std::to_string(nodes_) + " nodes");
    failed_ = true;
  }
  scene_.RemoveCopies();
  return seconds;
}

}  // namespace orvel::bench
