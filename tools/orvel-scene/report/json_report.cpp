/*
 * Builds the JSON report as an ordered document, so keys come out in the order they are set.
 * WriteJson sets the top-level fields and calls StepJson for each step; StepJson uses ValueJson
 * for field values and CallJson for traced host calls. Every float goes through Number, and every
 * long array goes through ListJson, which keeps Listing's head and tail unless options.full is
 * set. The finished document is dumped once, indented by two.
 */
#include "tools/orvel-scene/report/json_report.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "tools/orvel-scene/report/listing.h"

namespace orvel::scene_tool {

namespace {

using Json = nlohmann::ordered_json;

// A finite float is stored as itself. NaN and the infinities become strings because JSON has no
// literal for them, and the sign test picks "inf" or "-inf".
Json Number(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return value;
}

// Each element passes through Number, so one non-finite entry becomes a string inside an otherwise
// numeric array.
Json Numbers(const float* values, std::size_t count) {
  Json array = Json::array();
  for (std::size_t i = 0; i < count; ++i) array.push_back(Number(values[i]));
  return array;
}

Json VectorJson(const Vector3& v) {
  const float xyz[3] = {v.x, v.y, v.z};
  return Numbers(xyz, 3);
}

Json TransformJson(const NodeTransform& t) {
  return {{"m", Numbers(t.m, 9)}, {"t", VectorJson(t.t)}, {"s", Number(t.s)}};
}

// The minimum corner comes first, then the maximum, each as x, y, z.
Json BoxJson(const BoundingBox& box) {
  const float corners[6] = {box.x0, box.y0, box.z0, box.x1, box.y1, box.z1};
  return Numbers(corners, 6);
}

// element(i) for each element shown, {"omitted": N} where N are left out.
template <typename Element>
Json ListJson(std::size_t count, bool full, Element element) {
  // With Listing's head and tail of 10, a count of 25 that is not full gives elements 0 to 9, then
  // {"omitted": 5}, then 15 to 24. A count of 21 is shown whole, because 21 is not more than 10 +
  // 10 + 1.
  Json array = Json::array();
  Listing(count, full).ForEach([&](std::size_t i) { array.push_back(element(i)); },
                               [&](std::size_t omitted) { array.push_back({{"omitted", omitted}}); });
  return array;
}

// A names value becomes a summed list of node names looked up by id. A scalar becomes the single
// Number of numbers[0]. Any other kind becomes its whole numbers array, which is never summed.
Json ValueJson(const FieldValue& value, const SceneNames& names, bool full) {
  if (value.kind == FieldValue::Kind::kNames) {
    return ListJson(value.nodes.size(), full, [&](std::size_t i) { return Json(names.OfId(value.nodes[i])); });
  }
  if (value.kind == FieldValue::Kind::kScalar) return Number(value.numbers[0]);
  return Numbers(value.numbers.data(), value.numbers.size());
}

// "keep" is absent, not null, when no keep value is set.
Json SettingsJson(OptionCode option, const std::optional<uint8_t>& keep) {
  Json settings = {{"option", OptionText(option)}};
  if (keep) settings["keep"] = *keep;
  return settings;
}

// A negative call.value means the call has no recorded value. The cases that read or write a
// pivot, axis scale, transform, placement or box dereference it, so those calls must carry one.
// Methods the switch does not name get only "method" and "node".
Json CallJson(const host::Call& call, const StepReport& step, const SceneNames& names) {
  auto name = [&](const host::TestNode* node) { return node == nullptr ? Json(nullptr) : Json(names.Of(*node)); };
  const host::SetValue* value =
      call.value >= 0 ? &step.callValues[static_cast<std::size_t>(call.value)] : nullptr;
  Json out = {{"method", host::MethodName(call.method)}, {"node", name(call.node)}};
  switch (call.method) {
    case host::Method::kAddChild:
    case host::Method::kInsertSibling: out["arguments"] = {name(call.other)}; break;
    // The integer argument goes under "arguments", and the other node of the call goes under
    // "read".
    case host::Method::kDuplicate:
      out["arguments"] = {call.integer};
      out["read"] = name(call.other);
      break;
    case host::Method::kGetFirstChild:
    case host::Method::kGetNextSibling: out["read"] = name(call.other); break;
    case host::Method::kGetNodeList: out["read"] = {{"count", call.integer}}; break;
    case host::Method::kPlaceholder: out["arguments"] = {{"position", call.integer}}; break;
    case host::Method::kSetPivot: out["written"] = VectorJson(value->vector); break;
    case host::Method::kSetTransform: out["written"] = TransformJson(value->transform); break;
    case host::Method::kSetPlacement:
      out["arguments"] = {call.integer};
      out["written"] = TransformJson(value->transform);
      break;
    case host::Method::kGetPivot:
    case host::Method::kGetAxisScale: out["read"] = VectorJson(value->vector); break;
    case host::Method::kGetTransform:
    case host::Method::kGetPlacement:
    case host::Method::kGetFrameTransform: out["read"] = TransformJson(value->transform); break;
    case host::Method::kGetBoundingBox:
      out["arguments"] = {call.integer};
      out["read"] = BoxJson(value->box);
      break;
    default: break;
  }
  return out;
}

Json StepJson(const StepReport& step, const RunSummary& run, const ReportOptions& options) {
  // The result is written as 1 or 0, not as a JSON boolean.
  Json out;
  out["index"] = step.index;
  out["step"] = step.step.text;
  out["module"] = host::Facts(step.step.module).word;
  out["node"] = step.step.node;
  out["startedWith"] = SettingsJson(step.startedOption, step.startedKeep);
  out["ranWith"] = SettingsJson(step.option, step.keep);
  out["result"] = step.result ? 1 : 0;
  if (step.recorded) {
    out["recordedPoint"] = {{"point", VectorJson(step.recorded->point)}, {"node", step.recorded->node},
                            {"step", step.recorded->step}};
  } else {
    out["recordedPoint"] = nullptr;
  }
  Json changes = Json::array();
  // One entry is made per changed field, not per node, so a node's name and copyOf repeat on each
  // of its fields.
  for (const NodeChange& node : step.changes) {
    for (const FieldChange& field : node.fields) {
      Json change = {{"node", node.node}};
      if (!node.copyOf.empty()) change["copyOf"] = node.copyOf;
      change["field"] = field.field;
      change["before"] = ValueJson(field.before, *run.names, options.full);
      change["after"] = ValueJson(field.after, *run.names, options.full);
      // determinantAfter is dereferenced whenever determinantBefore is set, so the two must be set
      // together.
      if (field.determinantBefore) {
        change["determinantSign"] = {{"before", *field.determinantBefore}, {"after", *field.determinantAfter}};
      }
      changes.push_back(change);
    }
  }
  out["changes"] = changes;
  Json copies = Json::array();
  for (const CopyReport& copy : step.copies) {
    copies.push_back({{"source", copy.source},
                      {"parent", copy.parent},
                      {"tree", ListJson(copy.tree.size(), options.full, [&](std::size_t i) {
                         return Json{{"node", run.names->Of(*copy.tree[i].node)}, {"depth", copy.tree[i].depth}};
                       })}});
  }
  out["copies"] = copies;
  // "calls" is present only with trace, which is why the header marks it optional.
  if (options.trace) {
    out["calls"] = ListJson(step.calls.size(), options.full,
                            [&](std::size_t i) { return CallJson(step.calls[i], step, *run.names); });
  }
  return out;
}

}  // namespace

void WriteJson(const RunSummary& run, const ReportOptions& options, std::ostream& out) {
  Json document;
  document["format"] = "orvel-scene report";
  document["formatVersion"] = kReportFormatVersion;
  document["scene"] = run.source;
  document["nodes"] = ListJson(run.scene.size(), options.full, [&](std::size_t i) {
    const TreeLine& line = run.scene[i];
    return Json{{"node", run.names->Of(*line.node)},
                {"depth", line.depth},
                {"list", ListedNames(*run.hostScene, *line.node, *run.names)}};
  });
  Json modules = Json::object();
  // Modules are keyed by their kind's word, so if two modules share a kind, the later path
  // replaces the earlier.
  for (const HostedModule& module : run.modules) modules[host::Facts(module.kind).word] = module.path;
  document["modules"] = modules;
  Json steps = Json::array();
  for (const StepReport& step : run.steps) steps.push_back(StepJson(step, run, options));
  document["steps"] = steps;
  document["faults"] = run.faults;
  // Paths and names that are not UTF-8 are shown, not refused.
  out << document.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

}  // namespace orvel::scene_tool
