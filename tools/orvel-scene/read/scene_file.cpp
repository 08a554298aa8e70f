#include "tools/orvel-scene/read/scene_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "tools/orvel-scene/read/input_error.h"
#include "tools/orvel-scene/read/json_scanner.h"
#include "host/large_pages.h"
#include "tools/orvel-scene/read/name_list.h"

namespace orvel::scene_tool {

namespace {

// Only for the words of a message: the scene itself is read in one pass
// over the text, straight into its description, since a document of a
// million small objects costs more to build and to free than the reading.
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

NodeTransform Identity() {
  NodeTransform transform{};
  transform.m[0] = transform.m[4] = transform.m[8] = 1.0f;
  transform.s = 1.0f;
  return transform;
}

// What the parser says is wrong, without its own prefix and position.
std::string ParseProblem(const std::string& what) {
  const auto at = what.find("parse error");
  if (at == std::string::npos) return what;
  const auto colon = what.find(": ", at);
  return colon == std::string::npos ? what.substr(at) : what.substr(colon + 2);
}

// What a value in the scene must be.
enum class Slot : uint8_t {
  kDocument,   // an object with nodes and steps
  kNodes,      // an object of named nodes
  kSteps,      // an array of step texts
  kNode,       // an object of node fields
  kNames,      // an array of node names
  kTransform,  // an object with m, t and s
  kNumbers,    // an array of a given count of numbers
  kNumber,
  kName,
  kStep,
  kIgnored,    // anything: its place is at fault already
};

// Where the values of an array of numbers or names go.
enum class Field : uint8_t { kNone, kChildren, kList, kTransform, kPlacement, kFrame, kPivot, kAxisScale, kBox, kM, kT, kS };

// By Field: the key that names it, what its value must be and, for an
// array of numbers, how many.
struct FieldRule {
  std::string_view key;
  Slot value;
  uint8_t count;
};
constexpr FieldRule kFieldRules[] = {
    {"", Slot::kIgnored, 0},
    {"children", Slot::kNames, 0},
    {"list", Slot::kNames, 0},
    {"transform", Slot::kTransform, 0},
    {"placement", Slot::kTransform, 0},
    {"frame", Slot::kTransform, 0},
    {"pivot", Slot::kNumbers, 3},
    {"axisScale", Slot::kNumbers, 3},
    {"box", Slot::kNumbers, 6},
    {"m", Slot::kNumbers, 9},
    {"t", Slot::kNumbers, 3},
    {"s", Slot::kNumber, 0},
};

const FieldRule& RuleOf(Field field) { return kFieldRules[static_cast<std::size_t>(field)]; }
std::string_view NameOf(Field field) { return RuleOf(field).key; }

// The field of a node that a key names, or kNone. Keys are told apart by
// length first, so that each is compared with one name at most, of a
// length known here.
Field NodeFieldNamed(std::string_view key) {
  const auto is = [key](Field field) { return key == NameOf(field) ? field : Field::kNone; };
  switch (key.size()) {
    case 3: return is(Field::kBox);
    case 4: return is(Field::kList);
    case 5: return key[0] == 'f' ? is(Field::kFrame) : is(Field::kPivot);
    case 8: return is(Field::kChildren);
    case 9:
      return key[0] == 't' ? is(Field::kTransform) : key[0] == 'p' ? is(Field::kPlacement) : is(Field::kAxisScale);
    default: return Field::kNone;
  }
}

// The field of a transform that a key names, or kNone.
Field TransformFieldNamed(std::string_view key) {
  if (key.size() != 1) return Field::kNone;
  switch (key[0]) {
    case 'm': return Field::kM;
    case 't': return Field::kT;
    case 's': return Field::kS;
    default: return Field::kNone;
  }
}

// The place of a fault in the order in which the scene's fields are judged:
// top-level fields by name, nodes in the order of the file, a node's and a
// transform's fields by name, elements by position. Names compare as bytes;
// a position is eight bytes, most significant first, so that bytes compare
// as numbers do. Of several faults the first in this order is reported,
// whatever the order of the fields in the file.
using FaultRank = std::vector<std::string>;

std::string RankOfPosition(std::size_t position) {
  std::string bytes(8, '\0');
  for (int i = 7; i >= 0; --i, position >>= 8) bytes[static_cast<std::size_t>(i)] = static_cast<char>(position & 0xff);
  return bytes;
}

// Reads the scene as the parser meets it. Every problem is kept, not
// thrown, so that the message does not depend on where reading stopped:
// malformed JSON anywhere comes first, then a key given twice, then the
// first field at fault in the order above, then the names the nodes refer
// to.
class SceneReader final : public nlohmann::json_sax<Json> {
 public:
  explicit SceneReader(std::string source) : source_(std::move(source)) { scene_.source = source_; }

  bool null() override {
    Misplaced(Json());
    return Done();
  }
  bool boolean(bool value) override {
    Misplaced(Json(value));
    return Done();
  }
  bool number_integer(number_integer_t value) override { return Number(value); }
  bool number_unsigned(number_unsigned_t value) override { return Number(value); }
  bool number_float(number_float_t value, const string_t&) override { return Number(value); }
  bool binary(binary_t&) override { return Done(); }

  bool string(string_t& text) override { return string(std::string_view(text)); }
  bool string(std::string_view text) {
    switch (Expected()) {
      case Slot::kNumber:
        // A saved scene writes the floats a run left that are not finite
        // as these strings, so that it reads back.
        if (text == "inf") {
          Store(std::numeric_limits<float>::infinity());
        } else if (text == "-inf") {
          Store(-std::numeric_limits<float>::infinity());
        } else if (text == "nan") {
          Store(std::numeric_limits<float>::quiet_NaN());
        } else {
          Misplaced(Json(text));
        }
        break;
      case Slot::kName:
        linkNames_.Add(text);
        ++(Top().field == Field::kChildren ? scene_.nodes.back().childCount : scene_.nodes.back().listCount);
        break;
      case Slot::kStep:
        scene_.steps.push_back({std::string(text), source_ + ": steps[" + std::to_string(Top().count) + "]"});
        break;
      default:
        Misplaced(Json(text));
    }
    return Done();
  }

  bool start_object(std::size_t) override {
    Slot kind = Slot::kIgnored;
    switch (const Slot slot = Expected()) {
      case Slot::kDocument:
      case Slot::kNodes:
      case Slot::kNode:
        kind = slot;
        break;
      case Slot::kTransform:
        kind = slot;
        BeginTransform(Top().field);
        break;
      default:
        Misplaced(Json::object());
    }
    Push(kind, true);
    return true;
  }

  bool start_array(std::size_t) override {
    const Frame* outer = depth_ == 0 ? nullptr : &Top();
    Slot kind = Slot::kIgnored;
    switch (Expected()) {
      case Slot::kSteps:
        kind = Slot::kSteps;
        break;
      case Slot::kNames: {
        kind = Slot::kNames;
        NodeDescription& node = scene_.nodes.back();
        const auto first = static_cast<uint32_t>(linkNames_.size());
        if (outer->field == Field::kChildren) {
          node.firstChild = first;
          node.childCount = 0;
        } else {
          node.firstListed = first;
          node.listCount = 0;
        }
        break;
      }
      case Slot::kNumbers:
        kind = Slot::kNumbers;
        break;
      case Slot::kIgnored:
        break;
      default:
        Misplaced(Json::array());
    }
    const Field field = outer == nullptr ? Field::kNone : outer->field;
    const std::size_t want = outer == nullptr ? 0 : outer->want;
    Frame& array = Push(kind, false);
    array.field = field;
    array.want = want;
    switch (kind) {
      case Slot::kSteps: array.member = Slot::kStep; break;
      case Slot::kNames: array.member = Slot::kName; break;
      case Slot::kNumbers: array.member = Slot::kNumber; break;
      default: array.member = Slot::kIgnored;
    }
    return true;
  }

  bool key(string_t& key) override { return this->key(std::string_view(key)); }
  bool key(std::string_view key) {
    Frame& object = Top();
    if (object.kind == Slot::kNodes) {
      BeginNode(key);
      return true;
    }
    object.member = Slot::kIgnored;
    object.field = object.kind == Slot::kNode        ? NodeFieldNamed(key)
                   : object.kind == Slot::kTransform ? TransformFieldNamed(key)
                                                     : Field::kNone;
    if (object.field == Field::kNone) object.key = key;
    NoteKey(object, key);
    switch (object.kind) {
      case Slot::kDocument:
        if (key == "nodes") {
          object.member = Slot::kNodes;
        } else if (key == "steps") {
          object.member = Slot::kSteps;
        } else {
          Fault("unknown field (a scene has nodes and steps)");
        }
        break;
      case Slot::kNode:
      case Slot::kTransform:
        if (object.field != Field::kNone) {
          object.member = RuleOf(object.field).value;
          object.want = RuleOf(object.field).count;
        } else if (object.kind == Slot::kNode) {
          Fault("unknown field (a node has children, transform, placement, frame, pivot, axisScale, box and list)");
        } else {
          Fault("unknown field (a transform has m, t and s)");
        }
        break;
      default:
        break;
    }
    return true;
  }

  bool end_object() override {
    --depth_;
    return Done();
  }

  bool end_array() override {
    const Frame& array = Top();
    --depth_;
    if (array.kind == Slot::kNumbers) {
      // The count is judged before any element.
      if (array.count != array.want) {
        Fault("expected " + std::to_string(array.want) + " numbers, found " + std::to_string(array.count));
      } else {
        Commit(array.field, array.numbers);
      }
    }
    return Done();
  }

  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) override {
    // position counts the characters read, the failing one included.
    const std::size_t offset = position == 0 ? 0 : position - 1;
    if (error.id == 406) {
      malformed_ = Malformed{offset, "the number " + token + " is out of the range of a double"};
    } else {
      malformed_ = Malformed{offset, "malformed JSON: " + ParseProblem(error.what())};
    }
    return false;
  }

  // Room for `count` nodes. Only a hint: text that is not a scene can hold
  // far more braces than any scene has nodes, and then the list grows as
  // it goes, as far as the text turns out to need.
  void Expect(std::size_t count) {
    try {
      scene_.nodes.reserve(count);
      host::PreferLargePages(scene_.nodes.data(), scene_.nodes.capacity() * sizeof(NodeDescription));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
  }

  // The scene read from `text`, or the first problem as an InputError.
  SceneDescription Finish(const std::string& text) {
    if (malformed_) {
      const TextPosition at = PositionOf(text, malformed_->offset);
      throw InputError(source_ + ":" + std::to_string(at.line) + ":" + std::to_string(at.column), malformed_->what);
    }
    if (!twice_.empty()) throw InputError(source_, twice_);
    // The names are filed once all are read, which is faster all at once
    // (NameIndex::InsertAll); the first given twice is the same.
    const auto nameAt = [this](uint32_t at) -> const std::string& { return scene_.nodes[at].name; };
    const std::string* nodeTwice = nullptr;
    scene_.index.InsertAll(static_cast<uint32_t>(scene_.nodes.size()), nameAt, [&](uint32_t at) {
      if (nodeTwice == nullptr) nodeTwice = &scene_.nodes[at].name;
    });
    if (nodeTwice) throw InputError(source_, "nodes: \"" + *nodeTwice + "\" is given twice");
    if (fault_) throw InputError(fault_->where, fault_->what);
    CheckNames();
    return std::move(scene_);
  }

 private:
  // An object or array being read.
  struct Frame {
    Slot kind;
    bool object;
    std::size_t count;     // members or elements read
    std::string key;       // the member at hand, in an object but the nodes, where no field is named (KeyOf)
    Slot member;           // what the member at hand, or every element, must be
    Field field;           // where it goes
    std::size_t want;      // how many numbers it holds, for Slot::kNumbers
    float numbers[9];      // the elements of an array of numbers
    // Its keys so far, for a key given twice: a short list while the
    // object is small, as nearly every object of a scene is.
    std::vector<std::string> keys;
    std::unordered_set<std::string> manyKeys;
    // The fields of a node or transform given so far, one bit each by
    // Field, so that a key given twice is found without comparing text.
    uint16_t fieldsGiven;
  };
  static constexpr std::size_t kFewKeys = 16;

  struct Malformed {
    std::size_t offset;  // 0-based, of the last character read
    std::string what;
  };
  struct KeptFault {
    FaultRank rank;
    std::string where;
    std::string what;
  };

  Frame& Top() { return frames_[depth_ - 1]; }

  // The key of the member at hand: a key that names a field is not copied.
  static std::string_view KeyOf(const Frame& object) {
    return object.field == Field::kNone ? std::string_view(object.key) : NameOf(object.field);
  }

  Slot Expected() const { return depth_ == 0 ? Slot::kDocument : frames_[depth_ - 1].member; }

  // Frames are kept when closed, so that their strings and lists keep
  // their room for the next object at the same depth.
  Frame& Push(Slot kind, bool object) {
    if (depth_ == frames_.size()) frames_.emplace_back();
    Frame& frame = frames_[depth_++];
    frame.kind = kind;
    frame.object = object;
    frame.count = 0;
    frame.key.clear();
    frame.member = Slot::kIgnored;
    frame.field = Field::kNone;
    frame.want = 0;
    frame.keys.clear();
    frame.fieldsGiven = 0;
    // A large table is dropped, not cleared: clearing keeps its buckets,
    // and every later object at this depth would pay for them.
    if (!frame.manyKeys.empty()) frame.manyKeys = std::unordered_set<std::string>();
    return frame;
  }

  // One more member or element of the enclosing container is read.
  bool Done() {
    if (depth_ > 0) ++Top().count;
    return true;
  }

  void BeginNode(std::string_view name) {
    NodeDescription& node = scene_.nodes.emplace_back();
    node.name = name;
    node.transform = Identity();
    Frame& nodes = Top();
    nodes.member = Slot::kNode;
    if (name.empty()) Fault("a node needs a name");
  }

  void BeginTransform(Field field) {
    NodeDescription& node = scene_.nodes.back();
    if (field == Field::kTransform) {
      transform_ = &node.transform;
    } else {
      // Given twice, the second takes the place of the first; the key
      // given twice is refused anyway.
      (field == Field::kPlacement ? node.placementAt : node.frameAt) = static_cast<uint32_t>(scene_.transforms.size());
      transform_ = &scene_.transforms.emplace_back();
    }
    *transform_ = Identity();
  }

  template <typename Value>
  bool Number(Value value) {
    if (Expected() != Slot::kNumber) {
      Misplaced(Json(value));
    } else if (const auto number = static_cast<double>(value); !std::isfinite(number) || std::fabs(number) >= kFloatLimit) {
      Fault(Json(value).dump() + " is out of the range of a 32-bit float");
    } else {
      Store(static_cast<float>(number));
    }
    return Done();
  }

  // A number where one belongs: an element of an array of numbers, or s.
  void Store(float number) {
    Frame& at = Top();
    if (at.kind == Slot::kNumbers) {
      if (at.count < at.want) at.numbers[at.count] = number;
    } else {
      transform_->s = number;
    }
  }

  void Commit(Field field, const float* numbers) {
    NodeDescription& node = scene_.nodes.back();
    switch (field) {
      case Field::kM: std::copy(numbers, numbers + 9, transform_->m); break;
      case Field::kT: transform_->t = {numbers[0], numbers[1], numbers[2]}; break;
      case Field::kPivot: Geometry(node).pivot = {numbers[0], numbers[1], numbers[2]}; break;
      case Field::kAxisScale: Geometry(node).axisScale = {numbers[0], numbers[1], numbers[2]}; break;
      case Field::kBox: Geometry(node).box = {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]}; break;
      default: break;
    }
  }

  NodeGeometry& Geometry(NodeDescription& node) {
    if (node.geometryAt == NodeDescription::kNone) {
      node.geometryAt = static_cast<uint32_t>(scene_.geometries.size());
      scene_.geometries.emplace_back();
    }
    return scene_.geometries[node.geometryAt];
  }

  // A value of the wrong kind for its place.
  void Misplaced(const Json& value) {
    std::string expected;
    switch (Expected()) {
      case Slot::kDocument: expected = "an object with \"nodes\" and \"steps\""; break;
      case Slot::kNodes: expected = "an object of named nodes"; break;
      case Slot::kSteps: expected = "an array of steps"; break;
      case Slot::kNode: expected = "an object"; break;
      case Slot::kNames: expected = "an array of node names"; break;
      case Slot::kTransform: expected = "an object with m, t and s"; break;
      case Slot::kNumbers: expected = "an array of " + std::to_string(Top().want) + " numbers"; break;
      case Slot::kNumber: expected = "a number"; break;
      case Slot::kName: expected = "a node name"; break;
      case Slot::kStep: expected = "a step such as \"pinmark HMEM lamp\""; break;
      case Slot::kIgnored: return;
    }
    Fault("expected " + expected + ", found " + TypeText(value));
  }

  // A fault at the member or element at hand, kept if it comes first.
  void Fault(const std::string& what) {
    FaultRank rank;
    std::string path = depth_ == 0 ? "top level" : "";
    for (std::size_t i = 0; i < depth_; ++i) {
      const Frame& frame = frames_[i];
      switch (frame.kind) {
        case Slot::kDocument:
          path = KeyOf(frame);
          rank.emplace_back(KeyOf(frame));
          break;
        case Slot::kNodes:
          path = NodePath(scene_.nodes.back().name);
          rank.push_back(RankOfPosition(scene_.nodes.size() - 1));
          break;
        case Slot::kNode:
        case Slot::kTransform:
          path.append(".").append(KeyOf(frame));
          rank.emplace_back(KeyOf(frame));
          break;
        default:
          path += "[" + std::to_string(frame.count) + "]";
          rank.push_back(RankOfPosition(frame.count));
      }
    }
    if (fault_ && !(rank < fault_->rank)) return;
    fault_ = KeptFault{std::move(rank), source_ + ": " + path, what};
  }

  // Keys of the objects but the nodes, whose names are checked through the
  // index. Those that name a field are noted by their field, which no other
  // key can equal.
  void NoteKey(Frame& object, std::string_view key) {
    if (!twice_.empty()) return;
    bool seen = false;
    if (object.field != Field::kNone) {
      const auto bit = static_cast<uint16_t>(1u << static_cast<unsigned>(object.field));
      seen = (object.fieldsGiven & bit) != 0;
      object.fieldsGiven |= bit;
    } else if (object.keys.size() < kFewKeys) {
      for (const std::string& earlier : object.keys) seen = seen || earlier == key;
      if (!seen) object.keys.emplace_back(key);
      if (object.keys.size() == kFewKeys) object.manyKeys.insert(object.keys.begin(), object.keys.end());
    } else {
      seen = !object.manyKeys.emplace(key).second;
    }
    if (!seen) return;
    // The keys the open objects stand under, outermost first.
    std::string path;
    for (std::size_t i = 0; i + 1 < depth_; ++i) {
      const Frame& outer = frames_[i];
      if (!outer.object) continue;
      const std::string_view name =
          outer.kind == Slot::kNodes ? std::string_view(scene_.nodes.back().name) : KeyOf(outer);
      if (!name.empty()) path.append(path.empty() ? "" : ".").append(name);
    }
    twice_ = (path.empty() ? std::string("top level") : path) + ": \"" + std::string(key) + "\" is given twice";
  }

  [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
    throw InputError(source_ + ": " + path, what);
  }

  // Every name a node refers to is a node; every node has at most one
  // parent; following parents never comes back to where it started. Each
  // node is looked at a fixed number of times, so deep chains cost no more
  // than wide scenes.
  void CheckNames() {
    SceneDescription& scene = scene_;
    constexpr uint32_t kNone = NameIndex::kNone;
    std::vector<uint32_t> parentOf(scene.nodes.size(), kNone);
    // Every name is looked up at once, which is faster (NameIndex::FindAll);
    // what is wrong is then judged in the order of the file.
    scene.links.resize(linkNames_.size());
    scene.index.FindAll(
        linkNames_.size(), [this](std::size_t i) { return linkNames_[i]; },
        [&scene](uint32_t at) -> const std::string& { return scene.nodes[at].name; }, scene.links.data());
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
      const NodeDescription& node = scene.nodes[n];
      const auto at = [&](const char* field, std::size_t i) {
        return NodePath(node.name) + "." + field + "[" + std::to_string(i) + "]";
      };
      for (std::size_t i = 0; i < node.childCount; ++i) {
        const std::string_view child = linkNames_[node.firstChild + i];
        const uint32_t found = scene.links[node.firstChild + i];
        const auto quoted = [child] { return "\"" + std::string(child) + "\""; };
        if (found == NameIndex::kNone) Fail(at("children", i), "no node is named " + quoted());
        if (child == node.name) Fail(at("children", i), quoted() + " is listed as its own child, a cycle");
        if (parentOf[found] != kNone) {
          Fail(at("children", i), quoted() + " is already a child of \"" + scene.nodes[parentOf[found]].name +
                                       "\"; a node has one parent");
        }
        parentOf[found] = static_cast<uint32_t>(n);
        // The parent of a child some links on, fetched while this one is
        // judged: children are nodes anywhere in the file.
        const std::size_t ahead = node.firstChild + i + 16;
        if (ahead < scene.links.size() && scene.links[ahead] != kNone) {
          __builtin_prefetch(&parentOf[scene.links[ahead]]);
        }
      }
      for (std::size_t i = 0; i < node.listCount; ++i) {
        if (scene.links[node.firstListed + i] == NameIndex::kNone) {
          Fail(at("list", i), "no node is named \"" + std::string(linkNames_[node.firstListed + i]) + "\"");
        }
      }
    }
    // The names are resolved; the list of them is let go of before the
    // host's nodes are built.
    linkNames_ = NameList();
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

  std::string source_;
  SceneDescription scene_;
  // The names in children and lists, in the order of the file, until they
  // are resolved into scene_.links.
  NameList linkNames_;
  std::vector<Frame> frames_;
  std::size_t depth_ = 0;
  NodeTransform* transform_ = nullptr;  // the transform being read
  std::optional<Malformed> malformed_;
  std::string twice_;      // "nodes.lamp: \"pivot\" is given twice"
  std::optional<KeptFault> fault_;
};

}  // namespace

uint32_t SceneDescription::IndexOf(std::string_view name) const {
  return index.Find(name, [this](uint32_t at) -> const std::string& { return nodes[at].name; });
}

const NodeDescription* SceneDescription::Find(const std::string& name) const {
  const uint32_t found = IndexOf(name);
  return found == NameIndex::kNone ? nullptr : &nodes[found];
}

std::vector<const NodeDescription*> SceneDescription::TopLevel() const {
  std::vector<bool> child(nodes.size(), false);
  for (const NodeDescription& node : nodes) {
    for (uint32_t at : Children(node)) child[at] = true;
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

namespace {

// Every node is an object, so the text's opening braces bound the count of
// nodes. Room for that many is taken at once, so that the nodes are not
// moved, and their memory not touched anew, each time the list outgrows
// its room; room never used is never touched.
std::size_t MostNodes(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '{'));
}

}  // namespace

SceneDescription ParseScene(const std::string& text, const std::string& source) {
  const std::size_t mostNodes = MostNodes(text);
  {
    SceneReader reader(source);
    reader.Expect(mostNodes);
    if (ScanJson(text, reader) != ScanEnd::kGaveUp) return reader.Finish(text);
  }
  // From the start, so that faults are found and worded by sax_parse alone.
  SceneReader reader(source);
  reader.Expect(mostNodes);
  Json::sax_parse(text, &reader);
  return reader.Finish(text);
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
  // Straight into one string with room for the whole file: going through a
  // string stream copied a scene of tens of megabytes twice.
  std::string text;
  const std::uintmax_t size = std::filesystem::file_size(path, status);
  if (!status) {
    text.reserve(static_cast<std::size_t>(size));
    host::PreferLargePages(text.data(), text.capacity());
  }
  std::vector<char> block(1 << 16);
  while (file.read(block.data(), static_cast<std::streamsize>(block.size())) || file.gcount() > 0) {
    text.append(block.data(), static_cast<std::size_t>(file.gcount()));
  }
  return ParseScene(text, path);
}

}  // namespace orvel::scene_tool
