// The frame as the host meets it: a built module loaded from its file,
// reached only through its three exports, the factories they hand out and
// the extension objects those create. Every behaviour the two modules share
// runs against both of them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "frame/extension_interfaces.h"
#include "host/module_session.h"
#include "tests/common/host_printers.h"

namespace orvel::frame_test {

using host::kIdClassFactory;
using host::kIdDataExchanger;
using host::kIdExtension;
using host::kIdHostService;
using host::kIdSceneNode;
using host::kIdSceneOperation;
using host::kIdUnknown;
using host::kPinmarkClassId;
using host::kTwinflipClassId;
using host::kUntouched;
using host::ModuleKind;
using host::ReadKeepTranslation;
using host::ReadOptionCode;
using host::WriteKeepTranslation;
using host::WriteOptionCode;

// `id` with its last byte changed: equal in everything a partial comparison
// might look at.
constexpr GUID NearMiss(GUID id) {
  id.data4[7] ^= 0x01;
  return id;
}

// The count an AddRef/Release pair sees; the object is left as it was.
template <typename Interface>
uint32_t RefCount(Interface* object) {
  object->AddRef();
  return object->Release();
}
#define EXPECT_REF(object, count) \
  EXPECT_EQ(::orvel::frame_test::RefCount(object), static_cast<uint32_t>(count)) << "reference count of " #object

// Everything the module can make the host do, taken before and after a call
// that must leave the host alone.
struct HostTally {
  uint64_t allocations;
  uint64_t frees;
  std::size_t liveBlocks;
  std::size_t queries;
  uint32_t hostValueCalls;
  bool operator==(const HostTally&) const = default;
};
HostTally Tally(const host::TestHostServices& services);
void PrintTo(const HostTally& tally, std::ostream* out);

// Where OperationData starts, counted from the object's interface pointer.
std::ptrdiff_t DataOffset(I3DExSceneOperation8* object);

// The module of the parameter, freshly loaded and bound to `services_` for
// every test, and ending as every host session must end.
class ModuleTest : public ::testing::TestWithParam<ModuleKind> {
 protected:
  void SetUp() override;
  void TearDown() override;

  ModuleKind kind() const { return GetParam(); }
  const host::ModuleFacts& facts() const { return host::Facts(kind()); }
  bool hasKeepTranslation() const { return facts().dataBytes > 4; }
  // The other module's class id: the most plausible wrong one.
  const GUID& otherClassId() const { return host::Facts(host::OtherModule(kind())).classId; }
  // A code the host may set instead of the default.
  OptionCode otherCode() const { return kind() == ModuleKind::kPinmark ? host::kPlace : host::kMirrorZ; }
  // The default code's letters, in the order they must lie in memory.
  const char* defaultLetters() const { return kind() == ModuleKind::kPinmark ? "HMEM" : "SXAX"; }

  // Loads the module afresh, unbound. Fatal failure when it does not load.
  void Load();
  void Unload() { session_.Unload(); }
  host::ModuleLibrary& library() const { return session_.library(); }

  HRESULT CanUnloadNow() const { return library().CanUnloadNow(); }
  HRESULT GetClassObject(const GUID& clsid, const GUID& iid, void** out) const {
    return library().GetClassObject(&clsid, &iid, out);
  }
  // A new factory (count 1), or null with a failure recorded.
  IClassFactory* NewFactory();
  // A new object (count 1) through a factory of its own, released again.
  I3DExSceneOperation8* NewObject();

  host::TestHostServices services_;
  host::Scene scene_;
  host::ModuleSession session_{GetParam(), services_};
};

}  // namespace orvel::frame_test
