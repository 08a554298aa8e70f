// OrvelPinmark as the host drives it: loaded from its built file, bound to a
// recording host, reached only through its three exports, its class factory
// and its extension objects, and ending as every host session must end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "frame/extension_interfaces.h"
#include "host/module_session.h"
#include "tests/common/host_printers.h"

namespace orvel::pivot_test {

using host::kMemorize;
using host::kPlace;

// Padding for the four arguments of Execute that the operation ignores.
inline constexpr uint32_t kIgnored = 0xdeadbeefu;

// An extension object holding the one reference its creator handed over.
using Operation = host::HeldExtension;

// A freshly loaded module for every test, so that no recorded point or
// default leaks from one test into the next, and a scene to run it on.
class PinmarkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Execute on `node`, failing the test if the host is asked for memory.
  bool Run(Operation& operation, SceneNode* node);
  bool Run(OptionCode option, SceneNode* node);

  // Records `point` with a memorize run on a node whose placement maps every
  // point to itself, then clears the scene's log.
  void Record(const Vector3& point);

  // A node with the identity placement whose list holds only itself.
  host::TestNode& LoneNode(const std::string& name);

  // The ReferencePoint a place run on `node` uses, seen through the
  // translation it writes: with the origin recorded and `node` placed by the
  // identity, that translation is exactly -c. None when nothing was written.
  std::optional<Vector3> ReferencePointSeenBy(host::TestNode& node);

  host::TestHostServices services_;
  host::ModuleSession session_{host::ModuleKind::kPinmark, services_};
  host::Scene scene_;
};

// The value the last call of `method` received, or null when there was none.
const host::SetValue* LastSetValue(const host::CallLog& log, host::Method method);
// Whether the log holds a call of `method`.
bool Logged(const host::CallLog& log, host::Method method);

// An expected call, comparable with the log's calls.
host::Call Expect(host::Method method, const host::TestNode& node, int32_t integer = 0);
// "a.GetPlacement(), b.Release(), ..." for failure messages.
std::string DescribeExpected(const std::vector<host::Call>& calls);

}  // namespace orvel::pivot_test
