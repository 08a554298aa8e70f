/*
 * Each test gets its own loaded Pinmark module and its own scene. The fixture's helpers run
 * extension objects on that scene, failing the test if Execute asks the host for memory. Record
 * and ReferencePointSeenBy chain a memorize run and a place run on scene_, so a place run reads
 * the point the last Record left. The free functions only scan a CallLog in recorded order, for
 * assertions and failure messages. TearDown reports every fault from ending the session before it
 * unloads the module.
 */
#include "tests/pivot/pinmark_session.h"

namespace orvel::pivot_test {

void PinmarkTest::SetUp() {
  std::string error;
  ASSERT_TRUE(session_.Load(&error)) << error;
}

void PinmarkTest::TearDown() {
  // When the assertion in SetUp failed, nothing was loaded, so there are no faults to gather and
  // nothing to unload.
  if (!session_.loaded()) return;
  for (const std::string& fault : session_.EndFaults(&scene_)) ADD_FAILURE() << fault;
  session_.Unload();
}

bool PinmarkTest::Run(Operation& operation, SceneNode* node) {
  // Execute's result is still returned after a memory request, so the caller's own checks also run
  // and report.
  const uint64_t before = session_.services().allocateCalls();
  const bool result = operation.get()->Execute(kIgnored, node, kIgnored, kIgnored, kIgnored);
  EXPECT_EQ(session_.services().allocateCalls(), before) << "Execute asked the host for memory";
  return result;
}

bool PinmarkTest::Run(OptionCode option, SceneNode* node) {
  Operation operation = session_.Create(option);
  EXPECT_TRUE(operation) << "no extension object";
  // An empty operation counts as a failed run and is never executed.
  if (!operation) return false;
  return Run(operation, node);
}

void PinmarkTest::Record(const Vector3& point) {
  host::TestNode& source = scene_.Add("recorded");
  source.pivot = point;
  EXPECT_TRUE(Run(kMemorize, &source));
  scene_.log().Clear();
}

host::TestNode& PinmarkTest::LoneNode(const std::string& name) {
  host::TestNode& node = scene_.Add(name);
  scene_.ListNode(node, node);
  return node;
}

std::optional<Vector3> PinmarkTest::ReferencePointSeenBy(host::TestNode& node) {
  Record({0.0f, 0.0f, 0.0f});
  // These lines overwrite whatever placement and axis scale the caller gave the node, so only its
  // list, boxes and frames can change the result.
  node.placement = host::IdentityTransform();
  node.axisScale = {1.0f, 1.0f, 1.0f};
  EXPECT_TRUE(Run(kPlace, &node));
  const host::SetValue* placed = LastSetValue(scene_.log(), host::Method::kSetPlacement);
  if (placed == nullptr) return std::nullopt;
  const Vector3 t = placed->transform.t;
  return Vector3{-t.x, -t.y, -t.z};
}

const host::SetValue* LastSetValue(const host::CallLog& log, host::Method method) {
  const host::SetValue* found = nullptr;
  // The loop never stops early, so the last matching call wins; an earlier SetPlacement in the
  // same log is passed over.
  for (const host::Call& call : log.calls()) {
    if (call.method == method) found = &log.value(call);
  }
  return found;
}

bool Logged(const host::CallLog& log, host::Method method) {
  for (const host::Call& call : log.calls()) {
    if (call.method == method) return true;
  }
  return false;
}

host::Call Expect(host::Method method, const host::TestNode& node, int32_t integer) {
  return host::Call{method, &node, nullptr, integer, -1};
}

std::string DescribeExpected(const std::vector<host::Call>& calls) {
  std::string text;
  for (const host::Call& call : calls) {
    // The number is printed only when it is nonzero, so a call expected with 0 reads
    // "node.SetPlacement()" and one with -1 reads "node.GetNodeList(-1)".
    text += std::string(call.node->name()) + "." + host::MethodName(call.method) + "(" +
            (call.integer != 0 ? std::to_string(call.integer) : std::string()) + ")\n";
  }
  return text;
}

}  // namespace orvel::pivot_test
