#include "tools/orvel-scene/report/html_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/same_bits.h"
#include "tools/orvel-scene/report/float_text.h"
#include "tools/orvel-scene/report/page_text.h"

namespace orvel::scene_tool {

namespace {

// JSON as it stands in the page: every '<', which JSON holds only inside
// strings, written as \u003c, so that no "</script>" (nor "<!--") in a name
// or a path can end the script element that holds it.
std::string ScriptSafe(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

std::string JsonText(std::string_view text) {
  return ScriptSafe(nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Which nodes the page shows, by id, in the order they were made.
std::vector<uint32_t> PageIds(const RunSummary& run, const RecordHistory& history, std::size_t& leftOut) {
  const host::Scene& scene = *run.hostScene;
  // Only nodes in the tree have records; a copy a module never attached has none.
  std::vector<bool> inTree(scene.nodes().size(), false);
  for (std::size_t state = 0; state < history.states(); ++state) {
    for (const NodeRecords& records : history.Changed(state)) inTree[records.id] = true;
  }
  std::vector<bool> kept = inTree;
  leftOut = 0;
  if (history.states() > 0 && history.Changed(0).size() > kMostPageNodes) {
    std::vector<bool> chosen(scene.nodes().size(), false);
    std::vector<const host::TestNode*> cores;
    for (const StepReport& step : run.steps) {
      for (const NodeChange& change : step.changes) {
        if (change.id != 0) cores.push_back(scene.nodes()[change.id]);
      }
      for (const CopyReport& copy : step.copies) {
        for (const TreeLine& line : copy.tree) cores.push_back(line.node);
      }
    }
    const std::size_t made = cores.size();
    for (std::size_t i = 0; i < made; ++i) {
      if (cores[i]->copyOf() != nullptr) cores.push_back(cores[i]->copyOf());
    }
    for (const host::TestNode* node : cores) {
      chosen[node->id()] = true;
      const host::TestNode* parent = node->parent();
      if (parent == nullptr) continue;
      if (parent->id() != 0) chosen[parent->id()] = true;
      const auto& siblings = parent->children();
      const std::size_t at = node->indexInParent();
      const std::size_t from = at > kSiblingsKept ? at - kSiblingsKept : 0;
      for (std::size_t k = from; k < siblings.size() && k <= at + kSiblingsKept; ++k) chosen[siblings[k]->id()] = true;
    }
    for (std::size_t id = 0; id < kept.size(); ++id) {
      kept[id] = inTree[id] && chosen[id];
      if (inTree[id] && !chosen[id]) ++leftOut;
    }
  }
  std::vector<uint32_t> ids;
  for (std::size_t id = 0; id < kept.size(); ++id) {
    if (kept[id]) ids.push_back(static_cast<uint32_t>(id));
  }
  return ids;
}

// A node's box as the page draws it: one corner and the three edges from
// it (each of the other corners differs in one coordinate of the box), then
// the pivot; all in scene coordinates, as floats, which is what WebGL draws.
using Placed = std::array<float, 15>;

bool PlacedOf(const DrawnNode& node, Placed& placed) {
  const Point3& origin = node.corners[0];
  const Point3 ends[3] = {node.corners[1], node.corners[2], node.corners[4]};
  for (int axis = 0; axis < 3; ++axis) {
    placed[static_cast<std::size_t>(axis)] = static_cast<float>(origin[axis]);
    for (int edge = 0; edge < 3; ++edge) {
      placed[static_cast<std::size_t>(3 + 3 * edge + axis)] = static_cast<float>(ends[edge][axis] - origin[axis]);
    }
    placed[static_cast<std::size_t>(12 + axis)] = static_cast<float>(node.pivot[axis]);
  }
  return std::all_of(placed.begin(), placed.end(), [](float v) { return std::isfinite(v); });
}

struct Defaults {
  std::string matrix = MatrixText(host::IdentityTransform().m);
  std::string translation = VectorText({0, 0, 0});
  std::string scale = FloatText(1);
  std::string pivot = VectorText({0, 0, 0});
  std::string axisScale = VectorText({1, 1, 1});
  std::string box = BoxText({-0.5F, -0.5F, -0.5F, 0.5F, 0.5F, 0.5F});
};

// Empty for the default, which the page fills in.
std::string Elided(const std::string& text, const std::string& fallback) { return text == fallback ? "" : text; }

void WriteTransform(const NodeTransform& t, const Defaults& defaults, std::ostream& out) {
  out << JsonText(Elided(MatrixText(t.m), defaults.matrix)) << "," << JsonText(Elided(VectorText(t.t), defaults.translation))
      << "," << JsonText(Elided(FloatText(t.s), defaults.scale));
}

// [index, transform m, t, s, placement m, t, s, frame m, t, s, pivot]: a
// placement that is the transform's own record is null, so is a frame
// equal to the transform bit for bit; a frame left out is false.
void WriteRecords(uint32_t index, const NodeRecords& records, const Defaults& defaults, std::ostream& out) {
  out << "[" << index << ",";
  WriteTransform(records.transform, defaults, out);
  out << ",";
  if (records.ownPlacement) {
    WriteTransform(records.placement, defaults, out);
  } else {
    out << "null,null,null";
  }
  out << ",";
  if (!records.frameKnown) {
    out << "false,false,false";
  } else if (host::SameBits(records.frame, records.transform)) {
    out << "null,null,null";
  } else {
    WriteTransform(records.frame, defaults, out);
  }
  out << "," << JsonText(Elided(VectorText(records.pivot), defaults.pivot)) << "]";
}

void WritePoint(const Point3& p, std::ostream& out) {
  out << "[" << FloatText(static_cast<float>(p.x)) << "," << FloatText(static_cast<float>(p.y)) << ","
      << FloatText(static_cast<float>(p.z)) << "]";
}

// What the page knows of each of its nodes by the state being written.
struct PageState {
  explicit PageState(std::size_t nodes) : exists(nodes, false), shown(nodes, false), placed(nodes) {}
  std::vector<bool> exists;  // made: it has records
  std::vector<bool> shown;   // drawn, at `placed`
  std::vector<Placed> placed;
};

// `index`: the page's index by id, -1 for a node the page leaves out.
void WriteState(const DrawState& drawing, const RecordHistory& history, std::size_t state, const std::vector<uint32_t>& ids,
                const std::vector<int64_t>& index, PageState& page, const Defaults& defaults, std::ostream& out) {
  std::unordered_map<uint32_t, const DrawnNode*> drawn;
  drawn.reserve(drawing.nodes.size());
  for (const DrawnNode& node : drawing.nodes) drawn.emplace(node.id, &node);
  std::vector<bool>& exists = page.exists;
  std::vector<Placed>& placed = page.placed;
  std::vector<bool>& shown = page.shown;
  for (const NodeRecords& records : history.Changed(state)) {
    if (index[records.id] >= 0) exists[static_cast<std::size_t>(index[records.id])] = true;
  }

  out << "{\"geometry\":[";
  bool first = true;
  std::string hidden;
  std::string changed;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (!exists[i]) continue;
    const auto it = drawn.find(ids[i]);
    Placed now{};
    if (it == drawn.end() || !PlacedOf(*it->second, now)) {
      hidden += (hidden.empty() ? "" : ",") + std::to_string(i);
      // Given again in full when it is drawn again.
      shown[i] = false;
      continue;
    }
    if (it->second->changed) changed += (changed.empty() ? "" : ",") + std::to_string(i);
    if (shown[i] && host::SameBits(now, placed[i])) continue;
    shown[i] = true;
    placed[i] = now;
    out << (first ? "" : ",") << i;
    first = false;
    for (float v : now) out << "," << FloatText(v);
  }
  out << "],\"hidden\":[" << hidden << "],\"changed\":[" << changed << "],\"records\":[";
  first = true;
  for (const NodeRecords& records : history.Changed(state)) {
    if (index[records.id] < 0) continue;
    out << (first ? "" : ",");
    first = false;
    WriteRecords(static_cast<uint32_t>(index[records.id]), records, defaults, out);
  }
  out << "],\"recorded\":";
  if (drawing.recorded) {
    WritePoint(*drawing.recorded, out);
  } else {
    out << "null";
  }
  out << ",\"planes\":[";
  first = true;
  for (const Plane& plane : drawing.mirrorPlanes) {
    out << (first ? "" : ",") << "[";
    WritePoint(plane.point, out);
    out << ",";
    WritePoint(plane.normal, out);
    out << "]";
    first = false;
  }
  out << "]}";
}

void WriteData(const RunSummary& run, const RecordHistory& history, std::ostream& out) {
  const host::Scene& scene = *run.hostScene;
  const Defaults defaults;
  std::size_t leftOut = 0;
  const std::vector<uint32_t> ids = PageIds(run, history, leftOut);
  std::vector<int64_t> index(scene.nodes().size(), -1);
  for (std::size_t i = 0; i < ids.size(); ++i) index[ids[i]] = static_cast<int64_t>(i);

  out << "{\"defaults\":{\"matrix\":" << JsonText(defaults.matrix) << ",\"translation\":" << JsonText(defaults.translation)
      << ",\"scale\":" << JsonText(defaults.scale) << ",\"pivot\":" << JsonText(defaults.pivot)
      << ",\"axisScale\":" << JsonText(defaults.axisScale) << ",\"box\":" << JsonText(defaults.box) << "},\n";
  out << "\"deepestFrame\":" << RecordHistory::kDeepestFrame << ",\"leftOut\":" << leftOut << ",\n\"names\":[";
  for (std::size_t i = 0; i < ids.size(); ++i) out << (i ? "," : "") << JsonText(run.names->Of(*scene.nodes()[ids[i]]));
  // Static records, only where they differ from the defaults: [index, text].
  std::string copyOf;
  std::string axisScale;
  std::string box;
  std::string list;
  auto pair = [](std::string& into, std::size_t i, std::string_view text) {
    into += (into.empty() ? "[" : ",[") + std::to_string(i) + "," + JsonText(text) + "]";
  };
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const host::TestNode& node = *scene.nodes()[ids[i]];
    if (node.copyOf() != nullptr) pair(copyOf, i, run.names->Of(*node.copyOf()));
    if (const std::string text = VectorText(node.axisScale); text != defaults.axisScale) pair(axisScale, i, text);
    if (const std::string text = BoxText(node.box); text != defaults.box) pair(box, i, text);
    std::string names;
    for (const std::string& name : ListedNames(scene, node, *run.names)) names += (names.empty() ? "" : ", ") + name;
    if (!names.empty()) pair(list, i, names);
  }
  out << "],\n\"copyOf\":[" << copyOf << "],\n\"axisScale\":[" << axisScale << "],\n\"box\":[" << box
      << "],\n\"list\":[" << list << "],\n\"states\":[\n";
  PageState page(ids.size());
  for (std::size_t state = 0; state < history.states(); ++state) {
    const DrawState& drawing = state == 0 ? run.initial : run.steps[state - 1].after;
    if (state > 0) out << ",\n";
    WriteState(drawing, history, state, ids, index, page, defaults, out);
  }
  out << "]}";
}

}  // namespace

void WriteHtml(const RunSummary& run, const RecordHistory& history, const std::string& report, std::ostream& out) {
  // The template's slots, in the order they stand in it.
  const std::string_view page = PageTemplate();
  const std::string_view slots[3] = {"@ORVEL_TITLE@", "@ORVEL_REPORT@", "@ORVEL_DATA@"};
  std::size_t from = 0;
  for (const std::string_view slot : slots) {
    const std::size_t at = page.find(slot, from);
    out << page.substr(from, at - from);
    if (slot == slots[0]) {
      out << MarkupText("orvel-scene: " + run.source);
    } else if (slot == slots[1]) {
      out << ScriptSafe(report);
    } else {
      WriteData(run, history, out);
    }
    from = at + slot.size();
  }
  out << page.substr(from);
}

}  // namespace orvel::scene_tool
