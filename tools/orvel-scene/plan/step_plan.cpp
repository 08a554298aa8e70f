#include "tools/orvel-scene/plan/step_plan.h"

#include <cstdint>
#include <unordered_map>

#include "tools/orvel-scene/read/input_error.h"
#include "tools/orvel-scene/report/float_text.h"
#include "tools/orvel-scene/run/node_names.h"

namespace orvel::scene_tool {

namespace {

// The shape of the scene as the steps will leave it: names and children.
class PlannedScene {
 public:
  explicit PlannedScene(const SceneDescription& scene) {
    nodes_.reserve(scene.nodes.size());
    names_.Reserve(scene.nodes.size());
    // Copies are made after every original, as in the run.
    for (const NodeDescription& node : scene.nodes) {
      names_.Take(node.name, static_cast<uint32_t>(nodes_.size()));
      nodes_.push_back({node.name, kNone, {}});
    }
    for (uint32_t parent = 0; parent < nodes_.size(); ++parent) {
      for (const uint32_t at : scene.Children(scene.nodes[parent])) {
        nodes_[parent].children.push_back(at);
        nodes_[at].parent = parent;
      }
    }
  }

  bool Has(const std::string& name) const { return names_.Find(name).has_value(); }

  // The copy of `name`'s sub-tree a twinflip step makes: the top copy
  // beside the source, each deeper copy under its parent's copy, made and
  // named in the order the module duplicates them (each node, then its
  // children's sub-trees in order).
  void Copy(const std::string& name) {
    const uint32_t source = *names_.Find(name);
    struct Pending {
      uint32_t source;
      uint32_t parentCopy;
    };
    std::vector<Pending> pending{{source, kNone}};
    while (!pending.empty()) {
      const Pending next = pending.back();
      pending.pop_back();
      const auto copy = static_cast<uint32_t>(nodes_.size());
      nodes_.push_back({std::string(names_.TakeCopyName(nodes_[next.source].name, copy)), next.parentCopy, {}});
      if (next.parentCopy != kNone) {
        nodes_[next.parentCopy].children.push_back(copy);
      } else if (const uint32_t parent = nodes_[source].parent; parent != kNone) {
        std::vector<uint32_t>& siblings = nodes_[parent].children;
        for (std::size_t i = 0; i < siblings.size(); ++i) {
          if (siblings[i] == source) {
            siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(i) + 1, copy);
            break;
          }
        }
        nodes_[copy].parent = parent;
      }
      const std::vector<uint32_t>& children = nodes_[next.source].children;
      for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back({*it, copy});
    }
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Node {
    std::string name;
    uint32_t parent;
    std::vector<uint32_t> children;
  };

  std::vector<Node> nodes_;
  NameTable names_;  // name -> position in nodes_
};

}  // namespace

std::vector<Step> PlanSteps(const std::vector<std::string>& words, const SceneDescription& scene) {
  std::vector<Step> steps;
  if (!words.empty()) {
    steps = ParseCommandLineSteps(words);
  } else {
    for (const StepText& text : scene.steps) steps.push_back(ParseStepText(text.text, text.place));
  }
  CheckStepNodes(scene, steps);
  return steps;
}

void CheckStepNodes(const SceneDescription& scene, const std::vector<Step>& steps) {
  bool copiesNamed = false;
  for (const Step& step : steps) copiesNamed = copiesNamed || scene.Find(step.node) == nullptr;
  // Planning costs a second table of every name; steps on the scene's own
  // nodes need none.
  if (!copiesNamed) return;
  PlannedScene planned(scene);
  for (const Step& step : steps) {
    if (!planned.Has(step.node)) {
      throw InputError(step.place + " (\"" + Printable(step.text) + "\")",
                       "no node is named \"" + Printable(step.node) + "\" in " + scene.source +
                           ", nor made by an earlier step");
    }
    if (step.module == ModuleKind::kTwinflip) planned.Copy(step.node);
  }
}

}  // namespace orvel::scene_tool
