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
#include "tools/orvel-scene/save/piece_text.h"

namespace orvel::scene_tool {

namespace {

using host::SameBits;

// A name as a JSON string. Most names need no escape and are copied as
// they are, checked on the way; the rest are written as the JSON library
// writes them, over what was copied.
void PutQuoted(PieceText& out, std::string_view text) {
  char* at = out.Room(text.size() + 2);
  *at++ = '"';
  for (const char c : text) {
    if (!json_scan::kPlain[static_cast<unsigned char>(c)]) {
      out.Put(nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
      return;
    }
    *at++ = c;
  }
  *at++ = '"';
  out.Wrote(at);
}

void PutNumber(PieceText& out, float value) { out.Wrote(WriteExactNumber(out.Room(kLongestExactNumber), value)); }

// "[1, 2, 3]"
void PutNumbers(PieceText& out, const float* values, std::size_t count) {
  char* at = out.Room(2 + count * (kLongestExactNumber + 2));
  *at++ = '[';
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      *at++ = ',';
      *at++ = ' ';
    }
    at = WriteExactNumber(at, values[i]);
  }
  *at++ = ']';
  out.Wrote(at);
}

void PutVector(PieceText& out, const Vector3& v) {
  const float xyz[3] = {v.x, v.y, v.z};
  PutNumbers(out, xyz, 3);
}

// ["a", "b"]: nameOf(entry) of each entry of `entries`.
template <typename Entries, typename NameOf>
void PutNames(PieceText& out, const Entries& entries, const NameOf& nameOf) {
  out.Put("[");
  bool first = true;
  for (const auto& entry : entries) {
    if (!first) out.Put(", ");
    PutQuoted(out, nameOf(entry));
    first = false;
  }
  out.Put("]");
}

// Writes the names of an object's fields, with ", " between them; what
// follows each name is the caller's to write.
class Fields {
 public:
  explicit Fields(PieceText& out) : out_(out) {}
  void operator()(std::string_view name) {
    if (!first_) out_.Put(", ");
    out_.Put(name);
    first_ = false;
  }

 private:
  PieceText& out_;
  bool first_ = true;
};

// Each part that differs from the identity's: a transform that only moves
// a node is written as its translation.
void PutTransform(PieceText& out, const NodeTransform& t) {
  out.Put("{");
  Fields part(out);
  if (!SameBits(t.m, host::kIdentityTransform.m)) {
    part("\"m\": ");
    PutNumbers(out, t.m, 9);
  }
  if (!SameBits(t.t, host::kIdentityTransform.t)) {
    part("\"t\": ");
    PutVector(out, t.t);
  }
  if (!SameBits(t.s, host::kIdentityTransform.s)) {
    part("\"s\": ");
    PutNumber(out, t.s);
  }
  out.Put("}");
}

// `"name": {fields}`, each field that differs from its default, in the
// order the format lists them.
void PutNode(PieceText& out, const host::Scene& scene, const host::TestNode& node, const SceneNames& names) {
  // What a scene file gives a node that leaves a field out.
  constexpr NodeGeometry kDefault{};
  PutQuoted(out, names.Of(node));
  out.Put(": {");
  Fields field(out);
  if (!node.children().empty()) {
    field("\"children\": ");
    PutNames(out, node.children(), [&](const host::TestNode* child) { return names.OfId(scene.IdOf(child)); });
  }
  if (!SameBits(node.transform, host::kIdentityTransform)) {
    field("\"transform\": ");
    PutTransform(out, node.transform);
  }
  if (!node.placementIsTransform) {
    field("\"placement\": ");
    PutTransform(out, node.placement);
  }
  if (!node.frameFromTransforms) {
    field("\"frame\": ");
    PutTransform(out, node.frameTransform);
  }
  if (!SameBits<Vector3>(node.pivot, kDefault.pivot)) {
    field("\"pivot\": ");
    PutVector(out, node.pivot);
  }
  if (!SameBits<Vector3>(node.axisScale, kDefault.axisScale)) {
    field("\"axisScale\": ");
    PutVector(out, node.axisScale);
  }
  if (const BoundingBox& box = node.box; !SameBits(box, kDefault.box)) {
    const float corners[6] = {box.x0, box.y0, box.z0, box.x1, box.y1, box.z1};
    field("\"box\": ");
    PutNumbers(out, corners, 6);
  }
  if (!node.nodeList().empty()) {
    if (const std::vector<std::string> listed = ListedNames(scene, node, names); !listed.empty()) {
      field("\"list\": ");
      PutNames(out, listed, [](const std::string& name) { return std::string_view(name); });
    }
  }
  out.Put("}");
}

}  // namespace

void WriteSceneText(const host::Scene& scene, const SceneNames& names, const TextSink& write) {
  // Pieces of about this many bytes: few writes, and few hand-overs to a
  // writer on another thread (PieceWriter), each of which wakes it; yet
  // little held at once.
  constexpr std::size_t kPiece = 1 << 20;
  PieceText text(write, kPiece);
  text.Put("{\n  \"nodes\": {");
  bool first = true;
  WalkTree(scene.nodes().front()->children(), [&](const host::TestNode& node, std::size_t) {
    if (text.refused()) return;
    text.Put(first ? std::string_view("\n    ") : std::string_view(",\n    "));
    PutNode(text, scene, node, names);
    first = false;
  });
  text.Put(first ? "}\n}\n" : "\n  }\n}\n");
  text.Finish();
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
