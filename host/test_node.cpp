/*
 * Plays a scene node for the host. Each SceneNode call appends an entry to the scene's shared call
 * log. Getters go through Answer, which writes the value out and logs it, and setters log the new
 * value together with the one it replaces. Node arguments are mapped back through Scene::Own, and
 * a null, foreign or already attached node becomes a line in the scene's faults. References and
 * open lists change only through Balance, which keeps the scene's balancesOff_ in step so that
 * Scene::faults can skip its sweep when every balance is zero.
 */
#include "host/test_node.h"

#include "host/module_contract.h"
#include "host/scene.h"

namespace orvel::host {

namespace {

// Each overload zeroes a SetValue and sets only the member that matches its argument's type.
SetValue Recorded(const Vector3& vector) {
  SetValue value{};
  value.vector = vector;
  return value;
}

SetValue Recorded(const NodeTransform& transform) {
  SetValue value{};
  value.transform = transform;
  return value;
}

SetValue Recorded(const BoundingBox& box) {
  SetValue value{};
  value.box = box;
  return value;
}

}  // namespace

// type_identity_t makes Value come from `out` alone, so a Rare holder passed as `value` converts
// to it: GetPivot passes a RarePoint, and Value is Vector3.
template <typename Value>
HRESULT TestNode::Answer(Method method, const std::type_identity_t<Value>& value, Value* out) {
  *out = value;
  scene_.log_.AddSet(method, this, Recorded(value));
  return hr::kOk;
}

// A name wins over the id; a nameless node with id 7 reads "#7".
std::string NodeLabel(const TestNode* node) {
  if (node == nullptr) return "null";
  if (!node->name().empty()) return std::string(node->name());
  return "#" + std::to_string(node->id());
}

// ---------------------------------------------------------- RefusingEntry

HRESULT ORVEL_STDCALL RefusingEntry::QueryInterface(const GUID*, void** out) {
  // Every call is counted, whatever the answer.
  ++queries;
  switch (refusal_) {
    case Refusal::kRefuse:
      *out = nullptr;
      return hr::kNoInterface;
    case Refusal::kNullSuccess:
      *out = nullptr;
      return hr::kOk;
    // Leaves *out as the caller left it, even though the answer is a failure.
    case Refusal::kUntouched:
      return hr::kNoInterface;
  }
  return hr::kNoInterface;
}

uint32_t ORVEL_STDCALL RefusingEntry::AddRef() {
  // Any AddRef or Release on such an entry is a fault. The count still moves, so faults() can also
  // report the imbalance.
  scene_.Fault("AddRef on a list entry that answers no SceneNode");
  return static_cast<uint32_t>(++references);
}

uint32_t ORVEL_STDCALL RefusingEntry::Release() {
  scene_.Fault("Release on a list entry that answers no SceneNode");
  return static_cast<uint32_t>(--references);
}

// --------------------------------------------------------------- TestNode

TestNode::TestNode(Scene& scene, uint32_t id, std::string_view name)
    : scene_(scene), name_(name.data()), id_(id), nameLength_(static_cast<uint32_t>(name.size())) {
  // Only the transform is set here; the Rare members read as their defaults until they are given.
  transform = IdentityTransform();
}

HRESULT TestNode::Unexpected(int position) {
  // A placeholder call is both logged, with its table position as the extra value, and recorded as
  // a fault.
  scene_.log_.Add(Method::kPlaceholder, this, nullptr, position);
  scene_.Fault(NodeLabel(this) + ": unexpected call to SceneNode position " + std::to_string(position));
  return hr::kNotImplemented;
}

TestNode* TestNode::Checked(SceneNode* node, const char* method) {
  // Own answers null both for null and for a pointer outside the store, so one check covers both
  // cases of the message.
  TestNode* own = scene_.Own(node);
  if (own == nullptr) {
    scene_.Fault(NodeLabel(this) + "." + method + " given " + (node == nullptr ? "null" : "a node of no scene"));
  }
  return own;
}

HRESULT ORVEL_STDCALL TestNode::QueryInterface(const GUID* iid, void** out) {
  scene_.log_.Add(Method::kQueryInterface, this);
  *out = nullptr;
  // Only the SceneNode and IUnknown ids succeed, and each success adds a reference that the module
  // must release.
  if (!SameId(*iid, kIdSceneNode) && !SameId(*iid, kIdUnknown)) return hr::kNoInterface;
  Balance(references_, 1);
  *out = static_cast<SceneNode*>(this);
  return hr::kOk;
}

void TestNode::Balance(int32_t& balance, int32_t change) {
  // balancesOff_ moves only when the balance crosses zero: 0 to 1 adds 1, 1 to 2 adds nothing, 1
  // to 0 takes 1 off, and 0 to -1 adds 1, so negative balances also count as off.
  const bool wasOff = balance != 0;
  balance += change;
  scene_.balancesOff_ += static_cast<int64_t>(balance != 0) - static_cast<int64_t>(wasOff);
}

uint32_t ORVEL_STDCALL TestNode::AddRef() {
  scene_.log_.Add(Method::kAddRef, this);
  Balance(references_, 1);
  return static_cast<uint32_t>(references_);
}

uint32_t ORVEL_STDCALL TestNode::Release() {
  scene_.log_.Add(Method::kRelease, this);
  // A release at zero is recorded but still applied, which leaves references_ negative and makes
  // the sweep in faults() report it as well.
  if (references_ == 0) scene_.Fault(NodeLabel(this) + ": Release without a reference");
  Balance(references_, -1);
  return static_cast<uint32_t>(references_);
}

SceneNode* ORVEL_STDCALL TestNode::GetFirstChild() {
  TestNode* first = children().empty() ? nullptr : children().front();
  scene_.log_.Add(Method::kGetFirstChild, this, first);
  return first;
}

SceneNode* ORVEL_STDCALL TestNode::GetNextSibling() {
  TestNode* next = nullptr;
  // The next sibling is found by index in the parent's list. On the last child, or on a node with
  // no parent, kSelf answers this node itself instead of null.
  if (parent_ != nullptr && indexInParent_ + 1 < parent_->children().size()) {
    next = parent_->children()[indexInParent_ + 1];
  } else if (siblingEnd == SiblingEnd::kSelf) {
    next = this;
  }
  scene_.log_.Add(Method::kGetNextSibling, this, next);
  return next;
}

TestNode* TestNode::Attachable(SceneNode* node, Method method) {
  TestNode* own = Checked(node, MethodName(method));
  scene_.log_.Add(method, this, own);
  // Only a node with no parent can be attached. Nodes made by Add already have one, and the
  // callers turn a null result into kFail.
  if (own != nullptr && own->parent_ != nullptr) {
    scene_.Fault(NodeLabel(own) + " attached a second time, by " + MethodName(method) + " on " + NodeLabel(this));
    return nullptr;
  }
  return own;
}

HRESULT ORVEL_STDCALL TestNode::AddChild(SceneNode* child) {
  TestNode* own = Attachable(child, Method::kAddChild);
  if (own == nullptr) return hr::kFail;
  own->parent_ = this;
  own->indexInParent_ = static_cast<uint32_t>(children_.size());
  children_.Append(own);
  return hr::kOk;
}

HRESULT ORVEL_STDCALL TestNode::InsertSibling(SceneNode* sibling) {
  TestNode* own = Attachable(sibling, Method::kInsertSibling);
  if (own == nullptr) return hr::kFail;
  // A node with no parent, such as an unattached copy, sends the new sibling to the end of the
  // hidden root's children, where it becomes a top-level node.
  TestNode* parent = parent_ != nullptr ? parent_ : scene_.root_;
  // Right after this node, when it is in a list; else at the root's end.
  const std::size_t at = parent_ != nullptr ? indexInParent_ + 1 : parent->children_.size();
  parent->children_.Insert(at, own);
  own->parent_ = parent;
  const std::span<TestNode* const> siblings = parent->children();
  // Insert shifts each later sibling up by one, so indexInParent_ is renumbered from `at` on.
  // Inserting after index 2 of five children gives the new node 3 and moves the old 3 and 4 to 4
  // and 5.
  for (std::size_t i = at; i < siblings.size(); ++i) siblings[i]->indexInParent_ = static_cast<uint32_t>(i);
  return hr::kOk;
}

HRESULT ORVEL_STDCALL TestNode::GetFrameTransform(NodeTransform* out) {
  // The conversion gives both branches of ?: one type, NodeTransform.
  return Answer(Method::kGetFrameTransform, frameFromTransforms ? ComposedTransform() : NodeTransform(frameTransform), out);
}

HRESULT ORVEL_STDCALL TestNode::GetPlacement(NodeTransform* out) {
  return Answer(Method::kGetPlacement, placementIsTransform ? transform : NodeTransform(placement), out);
}

HRESULT ORVEL_STDCALL TestNode::GetPivot(Vector3* out) { return Answer(Method::kGetPivot, pivot, out); }

HRESULT ORVEL_STDCALL TestNode::SetPivot(const Vector3* value) {
  SetValue logged = Recorded(*value);
  logged.vectorBefore = pivot;
  scene_.log_.AddSet(Method::kSetPivot, this, logged);
  pivot = *value;
  return hr::kOk;
}

HRESULT ORVEL_STDCALL TestNode::PrepareChange() {
  scene_.log_.Add(Method::kPrepareChange, this);
  return hr::kOk;
}

SceneNode* ORVEL_STDCALL TestNode::Duplicate(int32_t mode) {
  TestNode* copy = nullptr;
  // With a limit set and none left, every node's Duplicate fails; failDuplicate fails only this
  // node. A failed call is still logged, with a null result.
  const bool limited = scene_.duplicateLimit_ && scene_.duplicatesLeft_ == 0;
  if (!failDuplicate && !limited) {
    // After FailDuplicatesAfter(2), two copies succeed and the third call fails.
    if (scene_.duplicateLimit_) --scene_.duplicatesLeft_;
    ++scene_.duplicates_;
    // The copy is named with a prime, so "box" becomes "box'" and then "box''". Nameless nodes
    // stay nameless. The copy starts unattached, with no children, references or node lists.
    copy = &scene_.Make(name().empty() ? std::string() : std::string(name()) + "'");
    // A given copyTransform replaces the source's transform for the copy only.
    copy->transform = copyTransform.value_or(transform);
    // Rare assignments share each value with the source until either side is edited, so copies
    // cost no new values.
    copy->placement = placement;
    copy->frameTransform = frameTransform;
    copy->pivot = pivot;
    copy->axisScale = axisScale;
    copy->box = box;
    copy->placementIsTransform = placementIsTransform;
    copy->frameFromTransforms = frameFromTransforms;
    copy->siblingEnd = siblingEnd;
    copy->copyOf_ = this;
  }
  scene_.log_.Add(Method::kDuplicate, this, copy, mode);
  return copy;
}

HRESULT ORVEL_STDCALL TestNode::GetBoundingBox(BoundingBox* out, int32_t mode) {
  *out = box;
  scene_.log_.AddSet(Method::kGetBoundingBox, this, Recorded(box), mode);
  return hr::kOk;
}

HRESULT ORVEL_STDCALL TestNode::BeginChange() {
  scene_.log_.Add(Method::kBeginChange, this);
  return hr::kOk;
}

HRESULT ORVEL_STDCALL TestNode::EndChange() {
  scene_.log_.Add(Method::kEndChange, this);
  return hr::kOk;
}

HRESULT ORVEL_STDCALL TestNode::GetAxisScale(Vector3* out) { return Answer(Method::kGetAxisScale, axisScale, out); }

HRESULT ORVEL_STDCALL TestNode::GetTransform(NodeTransform* out) {
  return Answer(Method::kGetTransform, transform, out);
}

HRESULT ORVEL_STDCALL TestNode::SetTransform(const NodeTransform* value) {
  SetValue logged = Recorded(*value);
  logged.transformBefore = transform;
  scene_.log_.AddSet(Method::kSetTransform, this, logged);
  transform = *value;
  return hr::kOk;
}

HRESULT ORVEL_STDCALL TestNode::SetPlacement(const NodeTransform* value, int32_t mode) {
  SetValue logged = Recorded(*value);
  // The value replaced is whichever record this call writes: the transform when
  // placementIsTransform is set, else placement.
  logged.transformBefore = placementIsTransform ? transform : placement;
  scene_.log_.AddSet(Method::kSetPlacement, this, logged, mode);
  if (placementIsTransform) {
    transform = *value;
  } else {
    placement = *value;
  }
  return hr::kOk;
}

NodeTransform TestNode::ComposedTransform() const {
  // outer(inner(x)) = s_o m_o (s_i m_i x + t_i) + t_o, in double, rounded once.
  double m[9];
  // Starts from this node's own transform and folds in each ancestor from the parent upward,
  // stopping at the hidden root.
  double t[3] = {transform.t.x, transform.t.y, transform.t.z};
  double s = transform.s;
  for (int i = 0; i < 9; ++i) m[i] = transform.m[i];
  // A loop, not a recursion: chains may be as deep as the scene is large.
  for (const TestNode* up = parent_; up != nullptr && up != scene_.root_; up = up->parent_) {
    const NodeTransform& o = up->transform;
    double composed[9];
    double moved[3];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        // The new matrix is the outer matrix times the inner one, while the scales stay apart in
        // s. The translation becomes s_o m_o t plus t_o: a parent with t = (1,0,0), s = 2 and the
        // identity matrix, over a child with t = (1,0,0), gives (3,0,0).
        composed[3 * i + j] = static_cast<double>(o.m[3 * i]) * m[j] + static_cast<double>(o.m[3 * i + 1]) * m[3 + j] +
                              static_cast<double>(o.m[3 * i + 2]) * m[6 + j];
      }
      moved[i] = (static_cast<double>(o.m[3 * i]) * t[0] + static_cast<double>(o.m[3 * i + 1]) * t[1] +
                  static_cast<double>(o.m[3 * i + 2]) * t[2]) * o.s;
    }
    const double to[3] = {o.t.x, o.t.y, o.t.z};
    for (int i = 0; i < 9; ++i) m[i] = composed[i];
    for (int i = 0; i < 3; ++i) t[i] = moved[i] + to[i];
    s *= o.s;
  }
  NodeTransform out{};
  // The values are rounded to float only here, once, after the whole chain.
  for (int i = 0; i < 9; ++i) out.m[i] = static_cast<float>(m[i]);
  out.t = {static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])};
  out.s = static_cast<float>(s);
  return out;
}

TestNode::NodeLists& TestNode::Lists() {
  // The lists are made on first use, so even a ReleaseNodeList without a GetNodeList allocates
  // them.
  if (!lists_) lists_ = std::make_unique<NodeLists>();
  return *lists_;
}

std::span<const NodeListEntry> TestNode::nodeList() const {
  // A node that never had lists reports an empty span without allocating.
  if (!lists_) return {};
  return lists_->entries;
}

HRESULT ORVEL_STDCALL TestNode::GetNodeList(int32_t* count, NodeListEntry** list) {
  NodeLists& lists = Lists();
  // The open count rises on every call, whatever the report mode, so kLeaveUnwritten still needs a
  // ReleaseNodeList.
  Balance(lists.open, 1);
  int32_t reported = 0;
  switch (lists.report) {
    case ListReport::kEntries:
      reported = static_cast<int32_t>(lists.entries.size());
      *count = reported;
      *list = lists.handedOut.HandOut(lists.entries);
      break;
    case ListReport::kLeaveUnwritten:
      break;
    case ListReport::kNegativeCount:
      reported = -1;
      *count = reported;
      *list = lists.handedOut.HandOut(lists.entries);
      break;
  }
  // The logged value is the count written: the number of entries, -1, or 0 when nothing is
  // written.
  scene_.log_.Add(Method::kGetNodeList, this, nullptr, reported);
  return hr::kOk;
}

HRESULT ORVEL_STDCALL TestNode::ReleaseNodeList() {
  scene_.log_.Add(Method::kReleaseNodeList, this);
  NodeLists& lists = Lists();
  // A release with none open is a fault, yet the balance still drops below zero, so the sweep in
  // faults() lists it too.
  if (lists.open == 0) scene_.Fault(NodeLabel(this) + ": ReleaseNodeList without GetNodeList");
  Balance(lists.open, -1);
  return hr::kOk;
}

}  // namespace orvel::host
