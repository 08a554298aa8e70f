// Execute, as the host runs it, and what the harness holds each run to.
#include <cmath>
#include <optional>
#include <string>

#include "fuzz/invariant.h"
#include "fuzz/log_cursor.h"
#include "fuzz/session.h"
#include "fuzz/tree_size.h"
#include "host/same_bits.h"
#include "tests/common/copy_model.h"

namespace orvel::fuzz {

namespace {

using host::Method;
using host::TestNode;

// The scene a session may grow to; a mirror run that would pass it is not made.
constexpr std::size_t kMaxNodes = 5000;

// True only when all three components are neither NaN nor infinite; a place run's written pivot is
// held to this.
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Covers all nine matrix elements, the translation and the uniform scale; one NaN or infinity
// anywhere makes the whole transform fail.
bool Finite(const NodeTransform& t) {
  for (float element : t.m) {
    if (!std::isfinite(element)) return false;
  }
  return Finite(t.t) && std::isfinite(t.s);
}

// Values small enough that the pivot run's sums cannot overflow a float, so
// that a place run on them must write; a scale must also be far from 0.
bool Modest(float value) { return std::isfinite(value) && std::fabs(value) <= 1e3f; }
// The magnitude must lie between 1e-3 and 1e3 inclusive: 5e-4 and 1000.5 both fail, while 1e-3 and
// -1000 pass.
bool ModestScale(float value) { return Modest(value) && std::fabs(value) >= 1e-3f; }
bool Modest(const Vector3& v) { return Modest(v.x) && Modest(v.y) && Modest(v.z); }
bool ModestScale(const Vector3& v) { return ModestScale(v.x) && ModestScale(v.y) && ModestScale(v.z); }
// A transform is modest when its matrix and translation are modest and its uniform scale is a
// modest scale, so a zero uniform scale makes it immodest.
bool Modest(const NodeTransform& t) {
  for (float element : t.m) {
    if (!Modest(element)) return false;
  }
  return Modest(t.t) && ModestScale(t.s);
}

using host::SameBits;
// Equal, or both NaN: a product with a NaN need not keep its payload.
bool SameValue(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Reports the broken invariant with its detail only when the condition fails; a holding condition
// does nothing.
void Expect(bool holds, const char* invariant, const std::string& detail) {
  if (!holds) Violated(invariant, detail);
}

// Gives -1 on the axis the code names and 1 on the others: kMirrorY gives (1, -1, 1), and any code
// that names no axis, kMemorize for one, gives (1, 1, 1).
Vector3 MirrorFactors(OptionCode code) {
  return Vector3{code == kMirrorX ? -1.0f : 1.0f, code == kMirrorY ? -1.0f : 1.0f, code == kMirrorZ ? -1.0f : 1.0f};
}

}  // namespace

// The arguments besides the node are built from one input byte repeated in all four bytes, and its
// complement: byte 0x12 gives 0x12121212 and 0xEDEDEDED. The last argument is always 0, and the
// node is passed as given, null included.
bool Session::Run(HeldObject& held, TestNode* node) {
  const uint32_t unread = input_.Byte() * 0x01010101u;
  return held.object->Execute(unread, node, ~unread, unread, 0);
}

// A zero byte runs on no node; any other byte reads a node's U16, and with only the hidden root in
// the scene the node is null as well. After either check every fault the scene recorded during the
// run is reported.
void Session::Execute(std::size_t index) {
  HeldObject& held = objects_[index];
  TestNode* node = input_.Byte() == 0 ? nullptr : PickNode();
  Note("object %zu Execute on %s", index, Label(node).c_str());
  if (module_.mirror()) {
    ExecuteMirror(held, node);
  } else {
    ExecutePivot(held, node);
  }
  for (const std::string& fault : scene_.faults()) Violated(invariant::kScene, fault);
}

// The option code comes from the model's copy of the OperationData, and the node's placement, axis
// scale and pivot are captured before the run, since the run may write them.
void Session::ExecutePivot(HeldObject& held, TestNode* node) {
  const OptionCode code = host::OptionCodeIn(held.expected);
  NodeTransform placement{};
  Vector3 axisScale{};
  Vector3 pivot{};
  if (node != nullptr) {
    placement = node->placement;
    axisScale = node->axisScale;
    pivot = node->pivot;
  }
  uint64_t queriesBefore = 0;
  // The refusing entries' query totals are summed before the run, so the questions this run puts
  // to them can be counted afterwards.
  for (const auto& entry : refusingEntries_) queriesBefore += static_cast<uint64_t>(entry.second->queries);
  // The log is cleared and the memory mark taken last, so only the run's own calls and traffic are
  // judged.
  scene_.log().Clear();
  const MemoryMark before = Mark();

  const bool result = Run(held, node);

  // The pivot operation keeps its records in locals of the run.
  ExpectNoMemoryTraffic(before, "a pivot run");
  LogCursor cursor(scene_.log(), invariant::kPivotLog);
  if (node == nullptr) {
    Expect(!result, invariant::kAnswers, "a pivot run on no node answers false");
    cursor.ExpectEnd();
    return;
  }
  Expect(result, invariant::kAnswers, "a pivot run on a node answers true");
  Note("  -> 1 after %zu calls", scene_.log().calls().size());

  // The list is read, every entry that answers for a node measured and
  // released, and the list released, whatever the option.
  const host::Call& list = cursor.Expect(Method::kGetNodeList, node);
  bool otherSeen = false;
  uint64_t refusingQueries = 0;
  // The loop runs over the count GetNodeList reported, not the array's size; null entries log
  // nothing, and refusing entries log nothing here but are counted for the query check at the end.
  for (int32_t i = 0; i < list.integer; ++i) {
    IUnknown* entry = node->nodeList()[static_cast<std::size_t>(i)].node;
    if (entry == nullptr) continue;
    if (refusingEntries_.count(entry) != 0) {
      ++refusingQueries;
      continue;
    }
    // A real entry is a TestNode reached through its SceneNode base; it must be queried, measured
    // and released in exactly this order.
    const auto* listed = static_cast<const TestNode*>(static_cast<SceneNode*>(entry));
    cursor.Expect(Method::kQueryInterface, listed);
    cursor.Expect(Method::kGetFrameTransform, listed);
    cursor.Expect(Method::kGetBoundingBox, listed, nullptr, 0);
    cursor.Expect(Method::kGetAxisScale, listed);
    cursor.Expect(Method::kRelease, listed);
    // Set when the list names a node other than the run's own, which lifts the demand below that a
    // modest place run must write.
    if (listed != node) otherSeen = true;
  }
  cursor.Expect(Method::kReleaseNodeList, node);
  cursor.Expect(Method::kGetPlacement, node);
  cursor.Expect(Method::kGetAxisScale, node);

  // A memorize run reads the pivot and writes nothing; the values captured before the run decide
  // whether a later place run on modest values must write.
  if (code == kMemorize) {
    cursor.Expect(Method::kGetPivot, node);
    recordedPointMoved_ = true;
    recordedPointModest_ = Modest(pivot) && Modest(placement) && Modest(axisScale);
  } else if (code == kPlace && cursor.NextIs(Method::kBeginChange, node)) {
    cursor.Expect(Method::kBeginChange, node);
    cursor.Expect(Method::kPrepareChange, node);
    const host::Call& setPlacement = cursor.Expect(Method::kSetPlacement, node, nullptr, 0);
    const host::Call& setPivot = cursor.Expect(Method::kSetPivot, node);
    cursor.Expect(Method::kEndChange, node);
    const NodeTransform& written = scene_.log().value(setPlacement).transform;
    const Vector3& writtenPivot = scene_.log().value(setPivot).vector;
    if (!Finite(written) || !Finite(writtenPivot)) {
      Violated(invariant::kFinitePlace,
               scene_.log().Describe(setPlacement) + "; " + scene_.log().Describe(setPivot));
    }
    // The matrix and the uniform scale must come back bit for bit; among the values written, only
    // the translation and the pivot may differ from what was read.
    bool kept = SameBits(written.s, placement.s);
    for (int i = 0; i < 9; ++i) kept = kept && SameBits(written.m[i], placement.m[i]);
    Expect(kept, invariant::kPivotLog, "a place run writes matrix and uniform scale back as read");
  } else if (code == kPlace && recordedPointModest_ && Modest(placement) && ModestScale(axisScale) && !otherSeen) {
    // The reference point is the origin here, and nothing can overflow.
    cursor.Fail("a place run with modest values wrote nothing");
  }
  // A place run that wrote nothing is accepted unless the recorded point and this node's values
  // are all modest and the list named no other node.
  cursor.ExpectEnd();

  uint64_t queriesAfter = 0;
  // The rise must equal the refusing entries the list named: a list of two refusing entries and
  // one real node must raise the total by exactly 2.
  for (const auto& entry : refusingEntries_) queriesAfter += static_cast<uint64_t>(entry.second->queries);
  Expect(queriesAfter - queriesBefore == refusingQueries, invariant::kPivotLog,
         "every listed entry that answers no node is asked once");
  // The model takes the run's code as the module's default.
  defaults_.code = code;
}

void Session::ExecuteMirror(HeldObject& held, TestNode* node) {
  std::optional<TreeSize> tree;
  NodeTransform source{};
  if (node != nullptr) {
    tree = MeasureTree(*node);
    // The run is skipped when the scene plus the measured tree would pass kMaxNodes, since the run
    // adds a copy of each node it duplicates.
    if (scene_.nodes().size() + tree->nodes > kMaxNodes) return;
    source = node->transform;
  }
  const OptionCode code = host::OptionCodeIn(held.expected);
  const bool keepTranslation = held.expected[host::kKeepTranslationOffset] != 0;
  // Nodes the run adds are appended to the scene, so every node from firstNewId on is a copy.
  const auto firstNewId = static_cast<uint32_t>(scene_.nodes().size());
  scene_.log().Clear();
  const MemoryMark before = Mark();

  const bool result = Run(held, node);

  LogCursor cursor(scene_.log(), invariant::kMirrorLog);
  // With no node the run must answer false, log no call and cause no memory traffic.
  if (node == nullptr) {
    Expect(!result, invariant::kAnswers, "a mirror run on no node answers false");
    cursor.ExpectEnd();
    ExpectNoMemoryTraffic(before, "a mirror run on no node");
    return;
  }

  // Children the run never asked to Duplicate were left out for want of
  // memory; the model leaves them out too, and counts them.
  const test::NodeSet duplicated = test::DuplicatedIn(scene_.log());
  // The expected calls are rebuilt from the source tree, the copies made and the children actually
  // duplicated, so a child left out is skipped in the model too; the first mismatch is reported.
  const test::CopyCalls expected =
      test::MirrorRunCalls(*node, test::CopiesIn(scene_, firstNewId), keepTranslation, &duplicated);
  if (std::string difference = test::FirstDifference(scene_.log(), expected.calls); !difference.empty()) {
    Violated(invariant::kMirrorLog, difference);
  }
  const TestNode* copy = expected.topCopy;
  // Called for its check that every request went to the bound host; the count it returns is not
  // used.
  RequestsSince(before, "a mirror run");
  // Each child left out must match one refused allocation on the bound host: three refusals with
  // two children left out is a violation.
  const uint64_t refused = hosts_[bound_].services->allocator().refusals() - before.refusals[bound_];
  if (expected.childrenLeftOut != refused) {
    Violated(invariant::kMirrorLog, std::to_string(expected.childrenLeftOut) + " children left out, " +
                                        std::to_string(refused) + " allocations refused, in a tree " +
                                        std::to_string(tree->depth) + " levels deep");
  }
  Expect(hosts_[bound_].services->allocator().liveBlocks() == before.live[bound_], invariant::kHostBlocks,
         "a mirror run gives back every block it had");
  Note("  -> %d after %zu calls, %llu children left out", result ? 1 : 0, scene_.log().calls().size(),
       static_cast<unsigned long long>(refused));

  // A null top copy means the first Duplicate failed, so no transform was set.
  if (copy == nullptr) {
    Expect(!result, invariant::kAnswers, "a mirror run whose top Duplicate fails answers false");
    return;
  }
  // The last logged call is taken as the write of the copy's transform.
  const host::Call& set = scene_.log().calls().back();
  Expect(result, invariant::kAnswers, "a mirror run that made its copy answers true");

  // Duplicate gave the copy the source's transform; the run negates the row
  // of the chosen axis and leaves scale, and a kept translation, alone.
  const NodeTransform& written = scene_.log().value(set).transform;
  const Vector3 factors = MirrorFactors(code);
  const float byRow[3] = {factors.x, factors.y, factors.z};
  bool mirrored = SameBits(written.s, source.s);
  // Row r is multiplied by axis r's factor: for kMirrorY elements m[3] to m[5] must be negated and
  // the rest kept; NaN products match any NaN.
  for (int i = 0; i < 9; ++i) mirrored = mirrored && SameValue(written.m[i], byRow[i / 3] * source.m[i]);
  // Translation is compared only when it is to be kept; otherwise any written translation passes.
  if (keepTranslation) {
    mirrored = mirrored && SameBits(written.t.x, source.t.x) && SameBits(written.t.y, source.t.y) &&
               SameBits(written.t.z, source.t.z);
  }
  Expect(mirrored, invariant::kMirrorLog, scene_.log().Describe(set) + " is not the source's transform mirrored by rows");

  // A mirror run that made its copy leaves its code and keep-translation flag as the model's
  // defaults.
  defaults_ = Settings{code, static_cast<uint8_t>(keepTranslation ? 1 : 0)};
}

}  // namespace orvel::fuzz
