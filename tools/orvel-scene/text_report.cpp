/*
 * Writes a run as a plain-text report: the source, the scene tree, the hosted modules, then each
 * step, and last any host faults. Each table goes through WriteTable, which pads columns to their
 * widest cell, so rows may differ in length. A step shows its settings and result, and the
 * recorded point for pinmark steps only. It then shows its field changes, with a determinant
 * column only when some field has one, and the tree of each copy. Host calls are shown only when
 * trace is set.
 */
#include "tools/orvel-scene/text_report.h"

#include <algorithm>

#include "tools/orvel-scene/float_text.h"

namespace orvel::scene_tool {

namespace {

// Used for the determinant column, so a flip from positive to negative shows as "+ -> -".
std::string SignText(int sign) { return sign > 0 ? "+" : sign < 0 ? "-" : "0"; }

std::string SettingsText(OptionCode option, const std::optional<uint8_t>& keep) {
  return OptionText(option) + (keep ? " keep=" + std::to_string(*keep) : "");
}

// Rows of cells, padded so that every column lines up; trailing blanks trimmed.
void WriteTable(const std::vector<std::vector<std::string>>& rows, const std::string& indent, std::ostream& out) {
  // Each column's width is its longest cell over all rows; widths grows to the longest row, so
  // shorter rows only fill their first columns.
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  for (const auto& row : rows) {
    std::string line = indent;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // Pads to two spaces past the column's widest cell; the last cell of a row gets none.
      // Example: widths[0] = 4 and cell "a" gives 5 spaces.
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    // On a line of only blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the indent
    // is erased too.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << "\n";
  }
}

void WriteChanges(const std::vector<NodeChange>& changes, std::ostream& out) {
  if (changes.empty()) {
    out << "  no node changed\n";
    return;
  }
  // The det column is added only if some field of any change has a determinant, so rows without
  // one stay a cell short.
  bool matrices = false;
  for (const NodeChange& change : changes) {
    for (const FieldChange& field : change.fields) matrices = matrices || field.determinantBefore.has_value();
  }
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"node", "field", "before", "after"});
  if (matrices) rows.back().push_back("det");
  for (const NodeChange& change : changes) {
    std::string node = change.node + (change.copyOf.empty() ? "" : " (copy of " + change.copyOf + ")");
    for (const FieldChange& field : change.fields) {
      rows.push_back({node, field.field, ValueText(field.before), ValueText(field.after)});
      if (field.determinantBefore) {
        // Relies on determinantAfter being set whenever determinantBefore is.
        rows.back().push_back(SignText(*field.determinantBefore) + " -> " + SignText(*field.determinantAfter));
      }
      // The node's name goes only on its first field row; its later rows leave that column blank.
      node.clear();
    }
  }
  WriteTable(rows, "  ", out);
}

void WriteTree(const CopyTree& tree, int depth, std::ostream& out) {
  // Starts at 4 spaces, under the two-space "copy of" line, and adds 2 per level: a child of the
  // copied node sits at 6.
  out << std::string(static_cast<std::size_t>(4 + 2 * depth), ' ') << tree.node << "\n";
  for (const CopyTree& child : tree.children) WriteTree(child, depth + 1, out);
}

void WriteStep(const StepReport& step, bool trace, std::ostream& out) {
  out << "\nstep " << step.index << ": " << step.step.text << "\n";
  out << "  object started with " << SettingsText(step.startedOption, step.startedKeep) << ", ran with "
      << SettingsText(step.option, step.keep) << "\n";
  out << "  result: " << (step.result ? 1 : 0) << "\n";
  // Three cases: nothing recorded yet, a point recorded at this step, or one carried over from an
  // earlier step.
  if (step.step.module == ModuleKind::kPinmark) {
    if (!step.recorded) {
      out << "  recorded point: none yet\n";
    } else if (step.recordedHere) {
      out << "  recorded point: " << VectorText(step.recorded->point) << ", " << step.recorded->node
          << "'s pivot through its placement and axis scale\n";
    } else {
      out << "  recorded point: " << VectorText(step.recorded->point) << ", recorded at step " << step.recorded->step
          << " on " << step.recorded->node << "\n";
    }
  }
  WriteChanges(step.changes, out);
  for (const CopyReport& copy : step.copies) {
    out << "  copy of " << copy.source << ", under " << copy.parent << ":\n";
    WriteTree(copy.tree, 0, out);
  }
  if (trace) {
    out << "  host calls:\n";
    for (const std::string& call : step.calls) out << "    " << call << "\n";
  }
}

}  // namespace

std::string ValueText(const FieldValue& value) {
  switch (value.kind) {
    case FieldValue::Kind::kMatrix: {
      float m[9];
      // MatrixText takes a plain 9-float array, so the numbers are copied into one.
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
      if (value.names.empty()) return "(none)";
      std::string text;
      for (const std::string& name : value.names) text += (text.empty() ? "" : ", ") + name;
      return text;
    }
  }
  // Reached only for a kind outside the enumerators listed above.
  return "?";
}

void WriteText(const RunSummary& run, bool trace, std::ostream& out) {
  out << "scene: " << run.source << "\n";
  std::vector<std::vector<std::string>> rows;
  for (const SceneLine& line : run.scene) {
    std::string list;
    for (const std::string& name : line.list) list += (list.empty() ? "lists " : ", ") + name;
    // Each level of depth indents the name by two spaces; a node with no list gets an empty cell,
    // which WriteTable trims away.
    rows.push_back({std::string(static_cast<std::size_t>(2 * line.depth), ' ') + line.node, list});
  }
  WriteTable(rows, "  ", out);
  out << (run.modules.empty() ? "modules: none needed\n" : "modules:\n");
  rows.clear();
  for (const HostedModule& module : run.modules) rows.push_back({host::Facts(module.kind).word, module.path});
  // With no modules, rows is empty and nothing is written under the "none needed" line.
  WriteTable(rows, "  ", out);
  if (run.steps.empty()) out << "\nno steps to run\n";
  for (const StepReport& step : run.steps) WriteStep(step, trace, out);
  if (!run.faults.empty()) {
    out << "\nhost faults:\n";
    for (const std::string& fault : run.faults) out << "  " << fault << "\n";
  }
}

}  // namespace orvel::scene_tool
