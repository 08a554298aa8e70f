#include "tools/orvel-scene/scene_file.h"

#include <cctype>
#include <cerrno>
#include <limits>
#include <optional>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "tools/orvel-scene/input_error.h"

namespace orvel::scene_tool {

namespace {

// Objects are sorted maps: an order-keeping object looks every key up one
// by one, which a scene of a million nodes cannot afford. The order of the
// nodes, which decides the order of top-level nodes, is taken while parsing.
using Json = nlohmann::json;

// The largest magnitude that still rounds to a finite float.
constexpr double kFloatLimit = 0x1.ffffffp127;

std::string TypeText(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::string: return "the string " + value.dump();
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "the number " + value.dump();
  }
}

bool PlainName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '\'')) return false;
  }
  return true;
}

std::string NodePath(const std::string& name) {
  return PlainName(name) ? "nodes." + name : "nodes[" + Json(name).dump() + "]";
}

// Reads the fields of one scene, each problem reported at its path.
class SceneReader {
 public:
  explicit SceneReader(std::string source) : source_(std::move(source)) {}

  [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
    throw InputError(source_ + ": " + path, what);
  }

  float Number(const Json& value, const std::string& path) const {
    // A saved scene writes the floats a run left that are not finite as
    // these strings, so that it reads back.
    if (value.is_string()) {
      const std::string& text = value.get_ref<const std::string&>();
      if (text == "inf") return std::numeric_limits<float>::infinity();
      if (text == "-inf") return -std::numeric_limits<float>::infinity();
      if (text == "nan") return std::numeric_limits<float>::quiet_NaN();
    }
    if (!value.is_number()) Fail(path, "expected a number, found " + TypeText(value));
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) >= kFloatLimit) {
      Fail(path, value.dump() + " is out of the range of a 32-bit float");
    }
    return static_cast<float>(number);
  }

  void Numbers(const Json& value, const std::string& path, float* out, std::size_t count) const {
    if (!value.is_array()) Fail(path, "expected an array of " + std::to_string(count) + " numbers, found " + TypeText(value));
    if (value.size() != count) {
      Fail(path, "expected " + std::to_string(count) + " numbers, found " + std::to_string(value.size()));
    }
    for (std::size_t i = 0; i < count; ++i) out[i] = Number(value[i], path + "[" + std::to_string(i) + "]");
  }

  Vector3 Vector(const Json& value, const std::string& path) const {
    float xyz[3];
    Numbers(value, path, xyz, 3);
    return {xyz[0], xyz[1], xyz[2]};
  }

  NodeTransform Transform(const Json& value, const std::string& path) const {
    if (!value.is_object()) Fail(path, "expected an object with m, t and s, found " + TypeText(value));
    NodeTransform transform{};
    transform.m[0] = transform.m[4] = transform.m[8] = 1.0f;
    transform.s = 1.0f;
    for (const auto& [key, field] : value.items()) {
      const std::string at = path + "." + key;
      if (key == "m") {
        Numbers(field, at, transform.m, 9);
      } else if (key == "t") {
        transform.t = Vector(field, at);
      } else if (key == "s") {
        transform.s = Number(field, at);
      } else {
        Fail(at, "unknown field (a transform has m, t and s)");
      }
    }
    return transform;
  }

  std::vector<std::string> Names(const Json& value, const std::string& path) const {
    if (!value.is_array()) Fail(path, "expected an array of node names, found " + TypeText(value));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (!value[i].is_string()) Fail(path + "[" + std::to_string(i) + "]", "expected a node name, found " + TypeText(value[i]));
      names.push_back(value[i].get<std::string>());
    }
    return names;
  }

  NodeDescription Node(const std::string& name, const Json& value) const {
    const std::string path = NodePath(name);
    if (name.empty()) Fail(path, "a node needs a name");
    if (!value.is_object()) Fail(path, "expected an object, found " + TypeText(value));
    NodeDescription node{};
    node.name = name;
    node.transform = Transform(Json::object(), path);  // identity
    node.placement = node.transform;
    node.frame = node.transform;
    node.axisScale = {1, 1, 1};
    node.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    for (const auto& [key, field] : value.items()) {
      const std::string at = path + "." + key;
      if (key == "children") {
        node.children = Names(field, at);
      } else if (key == "transform") {
        node.transform = Transform(field, at);
      } else if (key == "placement") {
        node.placement = Transform(field, at);
        node.placementGiven = true;
      } else if (key == "frame") {
        node.frame = Transform(field, at);
        node.frameGiven = true;
      } else if (key == "pivot") {
        node.pivot = Vector(field, at);
      } else if (key == "axisScale") {
        node.axisScale = Vector(field, at);
      } else if (key == "box") {
        float corners[6];
        Numbers(field, at, corners, 6);
        node.box = {corners[0], corners[1], corners[2], corners[3], corners[4], corners[5]};
      } else if (key == "list") {
        node.list = Names(field, at);
      } else {
        Fail(at, "unknown field (a node has children, transform, placement, frame, pivot, axisScale, box and list)");
      }
    }
    return node;
  }

  // Every name a node refers to is a node; every node has at most one
  // parent; following parents never comes back to where it started. Each
  // node is looked at a fixed number of times, so deep chains cost no more
  // than wide scenes.
  void CheckNames(SceneDescription& scene) const {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> parentOf(scene.nodes.size(), kNone);
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
      NodeDescription& node = scene.nodes[n];
      const std::string path = NodePath(node.name);
      for (std::size_t i = 0; i < node.children.size(); ++i) {
        const std::string& child = node.children[i];
        const std::string at = path + ".children[" + std::to_string(i) + "]";
        const auto found = scene.index.find(child);
        if (found == scene.index.end()) Fail(at, "no node is named \"" + child + "\"");
        if (child == node.name) Fail(at, "\"" + child + "\" is listed as its own child, a cycle");
        if (parentOf[found->second] != kNone) {
          Fail(at, "\"" + child + "\" is already a child of \"" + scene.nodes[parentOf[found->second]].name +
                       "\"; a node has one parent");
        }
        parentOf[found->second] = n;
        node.childAt.push_back(found->second);
      }
      for (std::size_t i = 0; i < node.list.size(); ++i) {
        const auto found = scene.index.find(node.list[i]);
        if (found == scene.index.end()) {
          Fail(path + ".list[" + std::to_string(i) + "]", "no node is named \"" + node.list[i] + "\"");
        }
        node.listAt.push_back(found->second);
      }
    }
    // Walks up from each node, marking what it passed; a walk that meets its
    // own marks has found a cycle. The first node of the file on a cycle
    // names it.
    enum : uint8_t { kUnseen, kWalking, kRooted, kOnCycle };
    std::vector<uint8_t> mark(scene.nodes.size(), kUnseen);
    std::vector<std::size_t> walk;
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
      walk.clear();
      std::size_t at = n;
      while (at != kNone && mark[at] == kUnseen) {
        mark[at] = kWalking;
        walk.push_back(at);
        at = parentOf[at];
      }
      if (at != kNone && mark[at] == kWalking) {
        for (std::size_t on = at;;) {
          mark[on] = kOnCycle;
          on = parentOf[on];
          if (on == at) break;
        }
      }
      for (std::size_t passed : walk) {
        if (mark[passed] == kWalking) mark[passed] = kRooted;
      }
    }
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
      if (mark[n] != kOnCycle) continue;
      // Parent to child, from this node round to itself.
      std::vector<std::string> up{scene.nodes[n].name};
      for (std::size_t on = parentOf[n]; on != n; on = parentOf[on]) up.push_back(scene.nodes[on].name);
      std::string cycle = scene.nodes[n].name;
      for (auto it = up.rbegin(); it != up.rend(); ++it) cycle += " -> " + *it;
      Fail(NodePath(scene.nodes[n].name) + ".children", "the children form a cycle: " + cycle);
    }
  }

  // `order` holds the names of the nodes as the file gives them.
  SceneDescription Scene(const Json& document, const std::vector<std::string>& order) const {
    SceneDescription scene;
    scene.source = source_;
    if (!document.is_object()) Fail("top level", "expected an object with \"nodes\" and \"steps\", found " + TypeText(document));
    for (const auto& [key, field] : document.items()) {
      if (key == "nodes") {
        if (!field.is_object()) Fail("nodes", "expected an object of named nodes, found " + TypeText(field));
        scene.nodes.reserve(order.size());
        scene.index.reserve(order.size());
        for (const std::string& name : order) scene.index.emplace(name, scene.index.size());
        // The document's own order is sorted; the file's decides.
        std::vector<const Json*> inOrder(order.size(), nullptr);
        for (auto it = field.begin(); it != field.end(); ++it) inOrder[scene.index.at(it.key())] = &it.value();
        for (std::size_t i = 0; i < order.size(); ++i) scene.nodes.push_back(Node(order[i], *inOrder[i]));
      } else if (key == "steps") {
        if (!field.is_array()) Fail("steps", "expected an array of steps, found " + TypeText(field));
        for (std::size_t i = 0; i < field.size(); ++i) {
          const std::string at = "steps[" + std::to_string(i) + "]";
          if (!field[i].is_string()) Fail(at, "expected a step such as \"pinmark HMEM lamp\", found " + TypeText(field[i]));
          scene.steps.push_back({field[i].get<std::string>(), source_ + ": " + at});
        }
      } else {
        Fail(key, "unknown field (a scene has nodes and steps)");
      }
    }
    CheckNames(scene);
    return scene;
  }

 private:
  std::string source_;
};

// What the parser says is wrong, without its own prefix and position.
std::string ParseProblem(const std::string& what) {
  const auto at = what.find("parse error");
  if (at == std::string::npos) return what;
  const auto colon = what.find(": ", at);
  return colon == std::string::npos ? what.substr(at) : what.substr(colon + 2);
}

// A first pass over the text that keeps nothing of it but what the
// document loses: where a failure is, a key given twice in one object (the
// document keeps the last), and the order of the nodes. It is linear in the
// text; the document parser's own filtering is not.
class TextWatcher : public nlohmann::json_sax<Json> {
 public:
  struct Failure {
    std::size_t offset;  // 0-based, of the last character read
    std::string what;
  };
  std::optional<Failure> failure;
  std::string duplicate;  // "nodes: \"a\" is given twice"
  std::vector<std::string> nodeOrder;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    open_.push_back({{}, pendingKey_});
    pendingKey_.clear();
    return true;
  }
  bool key(string_t& key) override {
    Open& object = open_.back();
    // The nodes' names are checked for twins once all are read: a table of
    // every key as it comes costs more than the reading itself.
    if (open_.size() == 2 && object.name == "nodes") {
      nodeOrder.push_back(key);
      pendingKey_ = key;
      return true;
    }
    if (!object.keys.insert(key).second && duplicate.empty()) {
      std::string path;
      for (const Open& outer : open_) {
        if (!outer.name.empty()) path += (path.empty() ? "" : ".") + outer.name;
      }
      duplicate = (path.empty() ? std::string("top level") : path) + ": \"" + key + "\" is given twice";
    }
    pendingKey_ = key;
    return true;
  }
  bool end_object() override {
    open_.pop_back();
    return Value();
  }
  bool start_array(std::size_t) override {
    open_.push_back({{}, pendingKey_});
    pendingKey_.clear();
    return true;
  }
  bool end_array() override {
    open_.pop_back();
    return Value();
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) override {
    // position counts the characters read, the failing one included.
    const std::size_t offset = position == 0 ? 0 : position - 1;
    if (error.id == 406) {
      failure = Failure{offset, "the number " + token + " is out of the range of a double"};
    } else {
      failure = Failure{offset, "malformed JSON: " + ParseProblem(error.what())};
    }
    return false;
  }

 private:
  struct Open {
    std::unordered_set<std::string> keys;
    std::string name;  // the key it stands under; empty in an array or at the top
  };
  bool Value() {
    pendingKey_.clear();
    return true;
  }
  std::vector<Open> open_;
  std::string pendingKey_;
};

}  // namespace

const NodeDescription* SceneDescription::Find(const std::string& name) const {
  const auto found = index.find(name);
  return found == index.end() ? nullptr : &nodes[found->second];
}

std::vector<const NodeDescription*> SceneDescription::TopLevel() const {
  std::vector<bool> child(nodes.size(), false);
  for (const NodeDescription& node : nodes) {
    for (std::size_t at : node.childAt) child[at] = true;
  }
  std::vector<const NodeDescription*> top;
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    if (!child[n]) top.push_back(&nodes[n]);
  }
  return top;
}

TextPosition PositionOf(const std::string& text, std::size_t offset) {
  TextPosition position{1, 1};
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++position.line;
      position.column = 1;
    } else {
      ++position.column;
    }
  }
  return position;
}

SceneDescription ParseScene(const std::string& text, const std::string& source) {
  TextWatcher watcher;
  Json::sax_parse(text, &watcher);
  if (watcher.failure) {
    const TextPosition at = PositionOf(text, watcher.failure->offset);
    throw InputError(source + ":" + std::to_string(at.line) + ":" + std::to_string(at.column), watcher.failure->what);
  }
  if (!watcher.duplicate.empty()) throw InputError(source, watcher.duplicate);
  // The text is known to be sound JSON now.
  const Json document = Json::parse(text);
  const auto nodes = document.find("nodes");
  if (nodes != document.end() && nodes->is_object() && nodes->size() != watcher.nodeOrder.size()) {
    std::unordered_set<std::string> seen;
    for (const std::string& name : watcher.nodeOrder) {
      if (!seen.insert(name).second) throw InputError(source, "nodes: \"" + name + "\" is given twice");
    }
  }
  return SceneReader(source).Scene(document, watcher.nodeOrder);
}

SceneDescription ReadSceneFile(const std::string& path) {
  std::error_code status;
  if (!std::filesystem::exists(path, status)) {
    const bool json = path.size() >= 5 && path.compare(path.size() - 5, 5, ".json") == 0;
    throw InputError(path, json ? "no such file" : "no such file (a step starts with pinmark or twinflip)");
  }
  if (std::filesystem::is_directory(path, status)) throw InputError(path, "is a directory, not a scene file");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw InputError(path, std::string("cannot be read (") + std::strerror(errno) + ")");
  std::ostringstream text;
  text << file.rdbuf();
  return ParseScene(text.str(), path);
}

}  // namespace orvel::scene_tool
