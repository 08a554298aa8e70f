#include "tools/orvel-scene/save/scene_save.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/same_bits.h"
#include "tools/orvel-scene/read/json_scanner.h"
#include "tools/orvel-scene/read/scene_description.h"
#include "tools/orvel-scene/report/float_text.h"
#include "tools/orvel-scene/run/tree_walk.h"

namespace orvel::scene_tool {

namespace {

using host::SameBits;

// A name as a JSON string. Most names need no escape and are copied as
// they are, short ones with their quotes in one append; the rest are
// written as the JSON library writes them.
void AppendQuoted(std::string& out, std::string_view text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return json_scan::kPlain[static_cast<unsigned char>(c)]; });
  if (!plain) {
    out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } else if (char quoted[64]; text.size() + 2 <= sizeof quoted) {
    quoted[0] = '"';
    std::copy(text.begin(), text.end(), quoted + 1);
    quoted[text.size() + 1] = '"';
    out.append(quoted, text.size() + 2);
  } else {
    out += '"';
    out += text;
    out += '"';
  }
}

void AppendNumbers(std::string& out, const float* values, std::size_t count) {
  out += '[';
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    AppendExactNumber(out, values[i]);
  }
  out += ']';
}

void AppendVector(std::string& out, const Vector3& v) {
  const float xyz[3] = {v.x, v.y, v.z};
  AppendNumbers(out, xyz, 3);
}

// ["a", "b"]: nameOf(entry) of each entry of `entries`.
template <typename Entries, typename NameOf>
void AppendNames(std::string& out, const Entries& entries, const NameOf& nameOf) {
  out += '[';
  bool first = true;
  for (const auto& entry : entries) {
    if (!first) out += ", ";
    AppendQuoted(out, nameOf(entry));
    first = false;
  }
  out += ']';
}

// Writes the names of an object's fields, with ", " between them; what
// follows each name is the caller's to write.
class Fields {
 public:
  explicit Fields(std::string& out) : out_(out), start_(out.size()) {}
  void operator()(std::string_view name) const {
    if (out_.size() != start_) out_ += ", ";
    out_ += name;
  }

 private:
  std::string& out_;
  std::size_t start_;
};

// Each part that differs from the identity's: a transform that only moves
// a node is written as its translation.
void AppendTransform(std::string& out, const NodeTransform& t) {
  out += '{';
  const Fields part(out);
  if (!SameBits(t.m, host::kIdentityTransform.m)) {
    part("\"m\": ");
    AppendNumbers(out, t.m, 9);
  }
  if (!SameBits(t.t, host::kIdentityTransform.t)) {
    part("\"t\": ");
    AppendVector(out, t.t);
  }
  if (!SameBits(t.s, host::kIdentityTransform.s)) {
    part("\"s\": ");
    AppendExactNumber(out, t.s);
  }
  out += '}';
}

// `"name": {fields}`, each field that differs from its default, in the
// order the format lists them.
void AppendNode(std::string& out, const host::Scene& scene, const host::TestNode& node, const SceneNames& names) {
  // What a scene file gives a node that leaves a field out.
  constexpr NodeGeometry kDefault{};
  AppendQuoted(out, names.Of(node));
  out += ": {";
  const Fields field(out);
  if (!node.children().empty()) {
    field("\"children\": ");
    AppendNames(out, node.children(), [&](const host::TestNode* child) { return names.OfId(scene.IdOf(child)); });
  }
  if (!SameBits(node.transform, host::kIdentityTransform)) {
    field("\"transform\": ");
    AppendTransform(out, node.transform);
  }
  if (!node.placementIsTransform) {
    field("\"placement\": ");
    AppendTransform(out, node.placement);
  }
  if (!node.frameFromTransforms) {
    field("\"frame\": ");
    AppendTransform(out, node.frameTransform);
  }
  if (!SameBits<Vector3>(node.pivot, kDefault.pivot)) {
    field("\"pivot\": ");
    AppendVector(out, node.pivot);
  }
  if (!SameBits<Vector3>(node.axisScale, kDefault.axisScale)) {
    field("\"axisScale\": ");
    AppendVector(out, node.axisScale);
  }
  if (const BoundingBox& box = node.box; !SameBits(box, kDefault.box)) {
    const float corners[6] = {box.x0, box.y0, box.z0, box.x1, box.y1, box.z1};
    field("\"box\": ");
    AppendNumbers(out, corners, 6);
  }
  if (!node.nodeList().empty()) {
    if (const std::vector<std::string> listed = ListedNames(scene, node, names); !listed.empty()) {
      field("\"list\": ");
      AppendNames(out, listed, [](const std::string& name) { return std::string_view(name); });
    }
  }
  out += '}';
}

}  // namespace

void WriteSceneText(const host::Scene& scene, const SceneNames& names, const TextSink& write) {
  // Pieces of about this many bytes: few writes, and few hand-overs to a
  // writer on another thread (PieceWriter), each of which wakes it; yet
  // little held at once.
  constexpr std::size_t kPiece = 1 << 20;
  std::string text;
  text.reserve(2 * kPiece);
  text = "{\n  \"nodes\": {";
  bool first = true;
  bool writing = true;
  WalkTree(scene.nodes().front()->children(), [&](const host::TestNode& node, std::size_t) {
    if (!writing) return;
    text += first ? std::string_view("\n    ") : std::string_view(",\n    ");
    AppendNode(text, scene, node, names);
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
