#include "tools/orvel-scene/run/scene_changes.h"

#include <algorithm>

#include "host/same_bits.h"
#include "tools/orvel-scene/report/geometry.h"
#include "tools/orvel-scene/run/tree_walk.h"

namespace orvel::scene_tool {

namespace {

using host::SameBits;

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

void SceneRecord::Catch(const host::Scene& scene) {
  const auto& nodes = scene.nodes();
  for (std::size_t id = values_.size(); id < nodes.size(); ++id) values_.push_back(Of(*nodes[id]));
}

void SceneRecord::Compare(const host::Scene& scene, const SceneNames& names, const std::vector<host::Call>& calls,
                          std::vector<NodeChange>& changes, std::vector<CopyReport>& copies) {
  const std::size_t old = values_.size();
  const auto& nodes = scene.nodes();
  // Old nodes written to, or given children.
  std::vector<uint32_t> touched;
  for (const host::Call& call : calls) {
    const host::TestNode* node = nullptr;
    switch (call.method) {
      case host::Method::kSetPivot:
      case host::Method::kSetTransform:
      case host::Method::kSetPlacement:
      case host::Method::kAddChild:
        node = call.node;
        break;
      case host::Method::kInsertSibling:
        node = call.other != nullptr ? call.other->parent() : nullptr;
        break;
      default:
        break;
    }
    if (node != nullptr && node->id() < old) touched.push_back(node->id());
  }
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());

  // The change's node name is filled in only when something changed.
  auto compare = [&](const host::TestNode& node, const Values& before, bool children) {
    NodeChange change{node.id(), {}, {}, {}};
    const Values after = Of(node);
    CompareTransform("transform", before.transform, after.transform, change.fields);
    // One record for both shows once, as the transform.
    if (!node.placementIsTransform) CompareTransform("placement", before.placement, after.placement, change.fields);
    if (!SameBits(before.pivot, after.pivot)) {
      change.fields.push_back({"pivot", VectorValue(before.pivot), VectorValue(after.pivot), {}, {}});
    }
    if (children) {
      FieldValue was{FieldValue::Kind::kNames, {}, {}};
      FieldValue now{FieldValue::Kind::kNames, {}, {}};
      for (const host::TestNode* child : node.children()) {
        if (child->id() < old) was.names.push_back(names.Of(*child));
        now.names.push_back(names.Of(*child));
      }
      if (was.names.size() != now.names.size()) change.fields.push_back({"children", was, now, {}, {}});
    }
    return change;
  };

  for (uint32_t id : touched) {
    NodeChange change = compare(*nodes[id], values_[id], true);
    if (!change.fields.empty()) {
      change.node = names.Of(*nodes[id]);
      changes.push_back(std::move(change));
    }
    values_[id] = Of(*nodes[id]);
  }
  for (std::size_t id = old; id < nodes.size(); ++id) {
    const host::TestNode& node = *nodes[id];
    const host::TestNode* source = node.copyOf();
    // A copy starts out equal to the node it was copied from; its children
    // are copies of its source's, which the sub-tree shows.
    if (source != nullptr && source->id() < old) {
      NodeChange change = compare(node, values_[source->id()], false);
      if (!change.fields.empty()) {
        change.node = names.Of(node);
        change.copyOf = names.Of(*source);
        changes.push_back(std::move(change));
      }
    }
    const host::TestNode* parent = node.parent();
    if (parent != nullptr && parent->id() < old) {
      CopyReport copy{source != nullptr ? names.Of(*source) : std::string(), names.Of(*parent), {}};
      WalkTree({nodes[id].get()}, [&](const host::TestNode& line, std::size_t depth) { copy.tree.push_back({depth, &line}); });
      copies.push_back(std::move(copy));
    }
  }
  Catch(scene);
}

}  // namespace orvel::scene_tool
