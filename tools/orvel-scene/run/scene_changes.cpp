#include "tools/orvel-scene/run/scene_changes.h"

#include <algorithm>
#include <unordered_map>

#include "host/same_bits.h"
#include "tools/orvel-scene/report/geometry.h"
#include "tools/orvel-scene/run/tree_walk.h"

namespace orvel::scene_tool {

namespace {

using host::SameBits;

// What a module can write to a node.
struct Values {
  NodeTransform transform;
  NodeTransform placement;
  Vector3 pivot;
};

Values Of(const host::TestNode& node) { return {node.transform, node.placement, node.pivot}; }

FieldValue Numbers(FieldValue::Kind kind, const float* values, std::size_t count) {
  return {kind, std::vector<float>(values, values + count), {}};
}

FieldValue VectorValue(const Vector3& v) {
  const float xyz[3] = {v.x, v.y, v.z};
  return Numbers(FieldValue::Kind::kVector, xyz, 3);
}

void CompareTransform(const std::string& name, const NodeTransform& before, const NodeTransform& after,
                      std::vector<FieldChange>& fields) {
  if (!SameBits(before.m, after.m)) {
    fields.push_back({name + ".m", Numbers(FieldValue::Kind::kMatrix, before.m, 9),
                      Numbers(FieldValue::Kind::kMatrix, after.m, 9), DeterminantSign(before.m),
                      DeterminantSign(after.m)});
  }
  if (!SameBits(before.t, after.t)) fields.push_back({name + ".t", VectorValue(before.t), VectorValue(after.t), {}, {}});
  if (!SameBits(before.s, after.s)) {
    fields.push_back({name + ".s", Numbers(FieldValue::Kind::kScalar, &before.s, 1),
                      Numbers(FieldValue::Kind::kScalar, &after.s, 1), {}, {}});
  }
}

}  // namespace

void SceneRecord::Compare(const host::Scene& scene, const SceneNames& names, const host::CallLog& log,
                          std::vector<NodeChange>& changes, std::vector<CopyReport>& copies) {
  const std::size_t old = size_;
  const auto& nodes = scene.nodes();
  // Old nodes written to, or given children, with what they held before
  // the step: the value the first write to each field replaced, else the
  // value they hold now.
  std::unordered_map<uint32_t, Values> before;
  const std::vector<host::Call>& calls = log.calls();
  for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
    if (!host::IsWrite(call->method)) continue;
    // A sibling inserted changes the children of the node it joins.
    const host::TestNode* node = call->method != host::Method::kInsertSibling ? call->node
                                 : call->other != nullptr                     ? call->other->parent()
                                                                              : nullptr;
    if (node == nullptr || node->id() >= old) continue;
    Values& was = before.try_emplace(node->id(), Of(*node)).first->second;
    // Calls are read last first, so the first write to a field is the last
    // to set its value here.
    if (!log.hasValue(*call)) continue;
    const host::SetValue& value = log.value(*call);
    const bool oneRecord = node->placementIsTransform;
    switch (call->method) {
      case host::Method::kSetPivot: was.pivot = value.vectorBefore; break;
      case host::Method::kSetTransform:
        was.transform = value.transformBefore;
        if (oneRecord) was.placement = value.transformBefore;
        break;
      case host::Method::kSetPlacement:
        was.placement = value.transformBefore;
        if (oneRecord) was.transform = value.transformBefore;
        break;
      default: break;
    }
  }
  std::vector<uint32_t> touched;
  touched.reserve(before.size());
  for (const auto& [id, values] : before) touched.push_back(id);
  std::sort(touched.begin(), touched.end());
  const auto valuesBefore = [&](const host::TestNode& node) {
    const auto found = before.find(node.id());
    return found != before.end() ? found->second : Of(node);
  };

  // The change's node name is filled in only when something changed.
  auto compare = [&](const host::TestNode& node, const Values& was, bool children) {
    NodeChange change{node.id(), {}, {}, {}};
    const Values now = Of(node);
    CompareTransform("transform", was.transform, now.transform, change.fields);
    // One record for both shows once, as the transform.
    if (!node.placementIsTransform) CompareTransform("placement", was.placement, now.placement, change.fields);
    if (!SameBits(was.pivot, now.pivot)) {
      change.fields.push_back({"pivot", VectorValue(was.pivot), VectorValue(now.pivot), {}, {}});
    }
    const auto& all = node.children();
    const auto isOld = [&](const host::TestNode* child) { return child->id() < old; };
    if (children && !std::all_of(all.begin(), all.end(), isOld)) {
      FieldValue then{FieldValue::Kind::kNames, {}, {}};
      FieldValue after{FieldValue::Kind::kNames, {}, {}};
      after.nodes.reserve(all.size());
      for (const host::TestNode* child : all) {
        if (isOld(child)) then.nodes.push_back(child->id());
        after.nodes.push_back(child->id());
      }
      change.fields.push_back({"children", std::move(then), std::move(after), {}, {}});
    }
    return change;
  };

  for (uint32_t id : touched) {
    NodeChange change = compare(*nodes[id], before.at(id), true);
    if (!change.fields.empty()) {
      change.node = names.Of(*nodes[id]);
      changes.push_back(std::move(change));
    }
  }
  for (std::size_t id = old; id < nodes.size(); ++id) {
    const host::TestNode& node = *nodes[id];
    const host::TestNode* source = node.copyOf();
    // A copy starts out equal to the node it was copied from, as that node
    // was before the step; its children are copies of its source's, which
    // the sub-tree shows.
    if (source != nullptr && source->id() < old) {
      NodeChange change = compare(node, valuesBefore(*source), false);
      if (!change.fields.empty()) {
        change.node = names.Of(node);
        change.copyOf = names.Of(*source);
        changes.push_back(std::move(change));
      }
    }
    const host::TestNode* parent = node.parent();
    if (parent != nullptr && parent->id() < old) {
      CopyReport copy{source != nullptr ? std::string(names.Of(*source)) : std::string(), std::string(names.Of(*parent)), {}};
      // Its sub-tree was made by this step: no more nodes than the step made.
      copy.tree.reserve(nodes.size() - id);
      WalkTree(nodes[id], [&](const host::TestNode& line, std::size_t depth) { copy.tree.push_back({depth, &line}); });
      copies.push_back(std::move(copy));
    }
  }
  Catch(scene);
}

}  // namespace orvel::scene_tool
