/*
 * Writes the plain-text report of a run: the scene tree with what each node lists, the hosted
 * modules, then for each step its settings, result, recorded point for pinmark steps, changed
 * fields, copied trees and, when tracing, the host calls, and last any host faults. Long lists go
 * through Listing, whose ForEach hands over each shown index and, where items are left out, their
 * count for a gap line; full is passed on to it.
 */
#include "tools/orvel-scene/report/text_report.h"

#include <algorithm>
#include <functional>

#include "tools/orvel-scene/report/float_text.h"
#include "tools/orvel-scene/report/listing.h"

namespace orvel::scene_tool {

namespace {

// Deeper lines of a tree stop moving right here, and say their depth.
constexpr std::size_t kDeepestIndent = 16;

// Used for a determinant's sign: positive, negative or zero.
std::string SignText(int sign) { return sign > 0 ? "+" : sign < 0 ? "-" : "0"; }

std::string SettingsText(OptionCode option, const std::optional<uint8_t>& keep) {
  // The keep suffix appears only when a keep value is set.
  return OptionText(option) + (keep ? " keep=" + std::to_string(*keep) : "");
}

std::string GapText(std::size_t omitted) {
  return "... " + std::to_string(omitted) + " more (--full shows them) ...";
}

// A node of a tree at `depth`, indented by two spaces a level.
std::string TreeText(std::size_t depth, std::string_view node) {
  // Example: depth 20 gives 32 spaces, then "[depth 20] " and the name.
  if (depth <= kDeepestIndent) return std::string(2 * depth, ' ') + Printable(node);
  return std::string(2 * kDeepestIndent, ' ') + "[depth " + std::to_string(depth) + "] " + Printable(node);
}

// Rows of cells, padded so that every column lines up; trailing blanks
// trimmed. Long tables keep their first and last rows after `header` rows.
void WriteTable(const std::vector<std::vector<std::string>>& rows, std::size_t header, bool full,
                const std::string& indent, std::ostream& out) {
  // Header rows stay out of the listing; min keeps the count at 0 when there are fewer rows than
  // header.
  const Listing listing(rows.size() - std::min(header, rows.size()), full);
  std::vector<const std::vector<std::string>*> shown;
  for (std::size_t i = 0; i < header && i < rows.size(); ++i) shown.push_back(&rows[i]);
  std::vector<std::string> gap;
  listing.ForEach([&](std::size_t i) { shown.push_back(&rows[header + i]); },
                  [&](std::size_t omitted) {
                    gap = {GapText(omitted)};
                    // A null entry marks where the gap line goes; it is skipped when widths are
                    // measured, so the gap text does not widen a column.
                    shown.push_back(nullptr);
                  });
  std::vector<std::size_t> widths;
  for (const auto* row : shown) {
    if (row == nullptr) continue;
    // Rows may differ in length; widths grows to the longest row.
    widths.resize(std::max(widths.size(), row->size()));
    for (std::size_t i = 0; i < row->size(); ++i) widths[i] = std::max(widths[i], (*row)[i].size());
  }
  for (const auto* row : shown) {
    if (row == nullptr) {
      out << indent << gap.front() << "\n";
      continue;
    }
    std::string line = indent;
    for (std::size_t i = 0; i < row->size(); ++i) {
      line += (*row)[i];
      // Two spaces between columns; the last cell is not padded.
      if (i + 1 < row->size()) line += std::string(widths[i] - (*row)[i].size() + 2, ' ');
    }
    // Trailing blanks come from empty cells; a row of only blanks, indent included, becomes an
    // empty line.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << "\n";
  }
}

void WriteChanges(const std::vector<NodeChange>& changes, const SceneNames& names, bool full, std::ostream& out) {
  // An empty change list gets a single line instead of a table with only a header.
  if (changes.empty()) {
    out << "  no node changed\n";
    return;
  }
  // The det column is added only when some field carries a determinant.
  bool matrices = false;
  for (const NodeChange& change : changes) {
    for (const FieldChange& field : change.fields) matrices = matrices || field.determinantBefore.has_value();
  }
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"node", "field", "before", "after"});
  if (matrices) rows.back().push_back("det");
  for (const NodeChange& change : changes) {
    std::string node = Printable(change.node) + (change.copyOf.empty() ? "" : " (copy of " + Printable(change.copyOf) + ")");
    for (const FieldChange& field : change.fields) {
      rows.push_back({node, field.field, ValueText(field.before, names, full), ValueText(field.after, names, full)});
      if (field.determinantBefore) {
        // E.g. "+ -> -" when the field's determinant went from positive to negative.
        rows.back().push_back(SignText(*field.determinantBefore) + " -> " + SignText(*field.determinantAfter));
      }
      // The node name is written on its first field's row only; the others leave the cell blank.
      node.clear();
    }
  }
  WriteTable(rows, 1, full, "  ", out);
}

std::string TransformText(const NodeTransform& t) {
  std::string text = "m=(";
  // All nine matrix entries, then the translation and s, each through FloatText.
  for (int i = 0; i < 9; ++i) text += (i == 0 ? "" : ", ") + FloatText(t.m[i]);
  return text + ") t=(" + FloatText(t.t.x) + ", " + FloatText(t.t.y) + ", " + FloatText(t.t.z) + ") s=" + FloatText(t.s);
}

std::string CallText(const host::Call& call, const StepReport& step, const SceneNames& names) {
  auto name = [&](const host::TestNode* node) { return node == nullptr ? std::string("null") : Printable(names.Of(*node)); };
  // A negative value index means the call has no value; otherwise it indexes step.callValues.
  const host::SetValue* value =
      call.value >= 0 ? &step.callValues[static_cast<std::size_t>(call.value)] : nullptr;
  std::string text = name(call.node) + "." + host::MethodName(call.method) + "(";
  // Each method is written with what the call carries for it: call.other for the node it takes or
  // returns, call.integer for a count or position, the value for transforms, vectors and boxes.
  switch (call.method) {
    case host::Method::kAddChild:
    case host::Method::kInsertSibling: return text + name(call.other) + ")";
    case host::Method::kDuplicate: return text + std::to_string(call.integer) + ") -> " + name(call.other);
    case host::Method::kGetFirstChild:
    case host::Method::kGetNextSibling: return text + ") -> " + name(call.other);
    case host::Method::kGetNodeList: return text + ") -> " + std::to_string(call.integer) + " entries";
    case host::Method::kPlaceholder: return text + "position " + std::to_string(call.integer) + ")";
    case host::Method::kSetPivot: {
      const std::string vector = VectorText(value->vector);
      return text + vector.substr(1);  // the vector's own parentheses are the call's
    }
    case host::Method::kSetTransform: return text + TransformText(value->transform) + ")";
    case host::Method::kSetPlacement: return text + TransformText(value->transform) + ", " + std::to_string(call.integer) + ")";
    case host::Method::kGetPivot:
    case host::Method::kGetAxisScale: return text + ") -> " + VectorText(value->vector);
    case host::Method::kGetTransform:
    case host::Method::kGetPlacement:
    case host::Method::kGetFrameTransform: return text + ") -> " + TransformText(value->transform);
    case host::Method::kGetBoundingBox: return text + std::to_string(call.integer) + ") -> " + BoxText(value->box);
    // Other methods print with empty parentheses.
    default: return text + ")";
  }
}

void WriteLines(std::size_t count, bool full, const std::string& indent, std::ostream& out,
                const std::function<std::string(std::size_t)>& line) {
  Listing(count, full).ForEach([&](std::size_t i) { out << indent << line(i) << "\n"; },
                               [&](std::size_t omitted) { out << indent << GapText(omitted) << "\n"; });
}

void WriteStep(const StepReport& step, const RunSummary& run, const ReportOptions& options, std::ostream& out) {
  out << "\nstep " << step.index << ": " << Printable(step.step.text) << "\n";
  // Shows the settings the object was created with next to those this step ran with.
  out << "  object started with " << SettingsText(step.startedOption, step.startedKeep) << ", ran with "
      << SettingsText(step.option, step.keep) << "\n";
  out << "  result: " << (step.result ? 1 : 0) << "\n";
  if (step.step.module == ModuleKind::kPinmark) {
    // Three cases: none recorded yet, recorded by this step on a node's pivot, or carried over
    // from an earlier step.
    if (!step.recorded) {
      out << "  recorded point: none yet\n";
    } else if (step.recordedHere) {
      out << "  recorded point: " << VectorText(step.recorded->point) << ", " << Printable(step.recorded->node)
          << "'s pivot through its placement and axis scale\n";
    } else {
      out << "  recorded point: " << VectorText(step.recorded->point) << ", recorded at step " << step.recorded->step
          << " on " << Printable(step.recorded->node) << "\n";
    }
  }
  WriteChanges(step.changes, *run.names, options.full, out);
  for (const CopyReport& copy : step.copies) {
    out << "  copy of " << Printable(copy.source) << ", under " << Printable(copy.parent) << ":\n";
    // Each line of a copied tree is indented by its depth, as in the scene tree.
    WriteLines(copy.tree.size(), options.full, "    ", out,
               [&](std::size_t i) { return TreeText(copy.tree[i].depth, run.names->Of(*copy.tree[i].node)); });
  }
  // Host calls are listed only with trace on, shortened like the other lists unless full.
  if (options.trace) {
    out << "  host calls:\n";
    WriteLines(step.calls.size(), options.full, "    ", out,
               [&](std::size_t i) { return CallText(step.calls[i], step, *run.names); });
  }
}

}  // namespace

std::string ValueText(const FieldValue& value, const SceneNames& names, bool full) {
  switch (value.kind) {
    case FieldValue::Kind::kMatrix: {
      float m[9];
      std::copy(value.numbers.begin(), value.numbers.end(), m);
      return MatrixText(m);
    }
    case FieldValue::Kind::kVector:
      return VectorText({value.numbers[0], value.numbers[1], value.numbers[2]});
    case FieldValue::Kind::kScalar:
      return FloatText(value.numbers[0]);
    case FieldValue::Kind::kBox:
      return BoxText({value.numbers[0], value.numbers[1], value.numbers[2], value.numbers[3], value.numbers[4], value.numbers[5]});
    case FieldValue::Kind::kNames: {
      if (value.nodes.empty()) return "(none)";
      std::string text;
      // Names are joined with commas; a gap is written inline as "... N more ...".
      Listing(value.nodes.size(), full, 3, 3)
          .ForEach([&](std::size_t i) { text += (text.empty() ? "" : ", ") + Printable(names.OfId(value.nodes[i])); },
                   [&](std::size_t omitted) { text += ", ... " + std::to_string(omitted) + " more ..."; });
      return text;
    }
  }
  // Reached only for a kind the switch does not handle.
  return "?";
}

void WriteText(const RunSummary& run, const ReportOptions& options, std::ostream& out) {
  out << "scene: " << Printable(run.source) << "\n";
  // Only the lines shown are made.
  std::vector<std::vector<std::string>> rows;
  std::size_t omitted = 0;
  Listing(run.scene.size(), options.full)
      .ForEach(
          [&](std::size_t i) {
            const TreeLine& line = run.scene[i];
            std::string list;
            // The names the node lists, joined after "lists ".
            for (const std::string& name : ListedNames(*run.hostScene, *line.node, *run.names)) {
              list += (list.empty() ? "lists " : ", ") + Printable(name);
            }
            rows.push_back({"  " + TreeText(line.depth, run.names->Of(*line.node)), list});
          },
          [&](std::size_t count) {
            // The gap callback only keeps the count and leaves an empty row; rows are filled in
            // below with the gap line.
            omitted = count;
            rows.push_back({});
          });
  for (auto& row : rows) {
    if (row.empty()) row = {"  " + GapText(omitted)};
  }
  // Full is true here because the rows are already shortened; listing them again would shorten
  // twice.
  WriteTable(rows, 0, true, "", out);
  out << (run.modules.empty() ? "modules: none needed\n" : "modules:\n");
  rows.clear();
  // One row per module: its kind's word and its path.
  for (const HostedModule& module : run.modules) rows.push_back({host::Facts(module.kind).word, Printable(module.path)});
  WriteTable(rows, 0, true, "  ", out);
  if (run.steps.empty()) out << "\nno steps to run\n";
  for (const StepReport& step : run.steps) WriteStep(step, run, options, out);
  // Faults are listed only when the host reported some.
  if (!run.faults.empty()) {
    out << "\nhost faults:\n";
    for (const std::string& fault : run.faults) out << "  " << Printable(fault) << "\n";
  }
}

}  // namespace orvel::scene_tool
