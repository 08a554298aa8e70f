#include "tools/orvel-scene/save/scene_save.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/same_bits.h"
#include "tools/orvel-scene/report/float_text.h"
#include "tools/orvel-scene/run/tree_walk.h"

namespace orvel::scene_tool {

namespace {

using host::SameBits;

std::string Quoted(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Numbers(const float* values, std::size_t count) {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) text += (i == 0 ? "" : ", ") + ExactNumberText(values[i]);
  return text + "]";
}

std::string VectorJson(const Vector3& v) {
  const float xyz[3] = {v.x, v.y, v.z};
  return Numbers(xyz, 3);
}

std::string TransformJson(const NodeTransform& t) {
  return "{\"m\": " + Numbers(t.m, 9) + ", \"t\": " + VectorJson(t.t) + ", \"s\": " + ExactNumberText(t.s) + "}";
}

std::string NamesJson(const std::vector<std::string>& names) {
  std::string text = "[";
  for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : ", ") + Quoted(names[i]);
  return text + "]";
}

std::string NodeJson(const host::Scene& scene, const host::TestNode& node, const SceneNames& names) {
  const NodeTransform identity = host::IdentityTransform();
  const Vector3 ones{1, 1, 1};
  const BoundingBox unit{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  std::vector<std::string> fields;
  if (!node.children().empty()) {
    std::vector<std::string> children;
    children.reserve(node.children().size());
    for (const host::TestNode* child : node.children()) children.emplace_back(names.Of(*child));
    fields.push_back("\"children\": " + NamesJson(children));
  }
  if (!SameBits(node.transform, identity)) fields.push_back("\"transform\": " + TransformJson(node.transform));
  if (!node.placementIsTransform) fields.push_back("\"placement\": " + TransformJson(node.placement));
  if (!node.frameFromTransforms) fields.push_back("\"frame\": " + TransformJson(node.frameTransform));
  if (!SameBits(node.pivot, Vector3{0, 0, 0})) fields.push_back("\"pivot\": " + VectorJson(node.pivot));
  if (!SameBits(node.axisScale, ones)) fields.push_back("\"axisScale\": " + VectorJson(node.axisScale));
  if (!SameBits(node.box, unit)) {
    const float corners[6] = {node.box.x0, node.box.y0, node.box.z0, node.box.x1, node.box.y1, node.box.z1};
    fields.push_back("\"box\": " + Numbers(corners, 6));
  }
  const std::vector<std::string> listed = ListedNames(scene, node, names);
  if (!listed.empty()) fields.push_back("\"list\": " + NamesJson(listed));
  std::string text = Quoted(std::string(names.Of(node))) + ": {";
  for (std::size_t i = 0; i < fields.size(); ++i) text += (i == 0 ? "" : ", ") + fields[i];
  return text + "}";
}

}  // namespace

void WriteSceneText(const host::Scene& scene, const SceneNames& names, const TextSink& write) {
  // Pieces of about this many bytes: few writes, and little held at once.
  constexpr std::size_t kPiece = 1 << 16;
  std::string text = "{\n  \"nodes\": {";
  bool first = true;
  bool writing = true;
  WalkTree(scene.nodes().front()->children(), [&](const host::TestNode& node, std::size_t) {
    if (!writing) return;
    text += first ? "\n    " : ",\n    ";
    text += NodeJson(scene, node, names);
    first = false;
    if (text.size() >= kPiece) {
      writing = write(text);
      text.clear();
    }
  });
  text += first ? "}\n}\n" : "\n  }\n}\n";
  if (writing) write(text);
}

std::string SceneText(const host::Scene& scene, const SceneNames& names) {
  std::string text;
  WriteSceneText(scene, names, [&](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

}  // namespace orvel::scene_tool
