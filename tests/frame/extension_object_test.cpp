// The extension object: interface lookup, reference counting and the moment
// of destruction, the OperationData block and its defaults, and Clone.
#include <cstddef>
#include <cstring>
#include <iterator>

#include "tests/frame/module_fixture.h"

namespace orvel::frame_test {
namespace {

// Each test starts with one object made through the factory. TearDown releases it unless the test
// has already dropped it and set object_ to null.
class ExtensionObjectTest : public ModuleTest {
 protected:
  void SetUp() override {
    // If the base SetUp failed, this stops here, so NewObject is never called on a module that
    // failed to load or bind.
    ASSERT_NO_FATAL_FAILURE(ModuleTest::SetUp());
    object_ = NewObject();
    ASSERT_NE(object_, nullptr);
  }
  void TearDown() override {
    if (object_ != nullptr) {
      // The fixture expects to hold the last reference. A test that leaves an extra reference, or
      // one too few, fails here.
      EXPECT_EQ(object_->Release(), 0u);
    }
    // The base teardown runs only after the object is gone.
    ModuleTest::TearDown();
  }

  // Sets a code and a KeepTranslation byte the defaults never hold.
  void EditSettings(I3DExSceneOperation8* object) {
    // KeepTranslation is written only for modules that have the field. For the others, only the
    // code changes.
    WriteOptionCode(object, otherCode());
    if (hasKeepTranslation()) WriteKeepTranslation(object, 0);
  }

  // Null once a test has released the object itself, so TearDown does not release it twice.
  I3DExSceneOperation8* object_ = nullptr;
};

// The fixture holds one reference, so after query i (counting from 0) the count is i + 2: 2, 3, 4,
// 5. The four Releases then bring it back to 1.
TEST_P(ExtensionObjectTest, QueryInterfaceAnswersItsFourIdsWithItselfAndRaisesTheCount) {
  const GUID answered[] = {kIdUnknown, kIdExtension, kIdDataExchanger, kIdSceneOperation};
  for (std::size_t i = 0; i < std::size(answered); ++i) {
    SCOPED_TRACE(::testing::PrintToString(answered[i]));
    void* out = kUntouched;
    EXPECT_EQ(object_->QueryInterface(&answered[i], &out), hr::kOk);
    EXPECT_EQ(out, static_cast<void*>(object_));
    EXPECT_REF(object_, i + 2);
  }
  for (std::size_t i = 0; i < std::size(answered); ++i) object_->Release();
  EXPECT_REF(object_, 1);
}

// Refused ids include the factory's own id, a host service id and ids that differ from an answered
// one only in the last byte. Each refusal writes null and leaves the count at 1.
TEST_P(ExtensionObjectTest, QueryInterfaceRefusesOtherIdsWithNull) {
  const GUID refused[] = {kIdClassFactory,          kIdSceneNode,           kIdHostService[0],
                          NearMiss(kIdUnknown),     NearMiss(kIdExtension), NearMiss(kIdDataExchanger),
                          NearMiss(kIdSceneOperation)};
  for (const GUID& iid : refused) {
    SCOPED_TRACE(::testing::PrintToString(iid));
    void* out = kUntouched;
    EXPECT_EQ(object_->QueryInterface(&iid, &out), hr::kNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_REF(object_, 1);
  }
}

// kIdClassFactory would be refused with kNoInterface, but a null out pointer answers kPointer
// first. None of these calls reaches the host.
TEST_P(ExtensionObjectTest, QueryInterfaceWithANullOutPointerAnswersEPointer) {
  const HostTally before = Tally(services_);
  for (const GUID& iid : {kIdUnknown, kIdExtension, kIdClassFactory}) {
    SCOPED_TRACE(::testing::PrintToString(iid));
    EXPECT_EQ(object_->QueryInterface(&iid, nullptr), hr::kPointer);
    EXPECT_REF(object_, 1);
  }
  EXPECT_EQ(Tally(services_), before);
}

// The count goes 1, 2, 3, 2, 1. The block must stay allocated, and the module loaded, until the
// final Release.
TEST_P(ExtensionObjectTest, TheObjectDiesExactlyAtItsLastRelease) {
  EXPECT_EQ(object_->AddRef(), 2u);
  EXPECT_EQ(object_->AddRef(), 3u);
  EXPECT_EQ(object_->Release(), 2u);
  EXPECT_EQ(object_->Release(), 1u);
  EXPECT_TRUE(services_.allocator().Holds(object_)) << "the object went back before its last reference";
  EXPECT_EQ(CanUnloadNow(), hr::kFalse);

  // The address is kept so the allocator can be asked about it after the object is freed. object_
  // is cleared so TearDown does not release the object a second time.
  const void* block = object_;
  const uint64_t frees = services_.freeCalls();
  EXPECT_EQ(object_->Release(), 0u);
  object_ = nullptr;
  EXPECT_EQ(services_.freeCalls(), frees + 1);
  EXPECT_FALSE(services_.allocator().Holds(block));
  EXPECT_EQ(CanUnloadNow(), hr::kOk);
}

// The data begins after the pointer-sized table and the 4-byte count: offset 12 on a 64-bit
// target, 8 on a 32-bit one. The block the host allocated must cover that header plus dataBytes.
TEST_P(ExtensionObjectTest, OperationDataFollowsTheCountAndStartsFromTheModuleDefaults) {
  // The table pointer, then the 32-bit reference count, then the block.
  EXPECT_EQ(DataOffset(object_), static_cast<std::ptrdiff_t>(sizeof(void*) + 4));
  EXPECT_GE(services_.allocator().liveBytes(), sizeof(void*) + 4 + facts().dataBytes)
      << "the block the host was asked for does not hold OperationData";

  // Bytes 0 to 3 hold the default code's letters, and byte 4 holds KeepTranslation, which starts
  // at 1.
  const auto* bytes = static_cast<const unsigned char*>(object_->GetOperationData());
  // The code's letters lie in memory in reading order.
  EXPECT_EQ(std::memcmp(bytes, defaultLetters(), 4), 0) << "expected \"" << defaultLetters() << "\"";
  EXPECT_EQ(ReadOptionCode(object_), facts().loadDefaults.code);
  if (hasKeepTranslation()) {
    EXPECT_EQ(bytes[4], 1) << "KeepTranslation";
  }
}

// A fresh object must still show the load defaults after another object is edited. This shows the
// defaults are not stored in any object's block.
TEST_P(ExtensionObjectTest, EditingAnObjectLeavesTheDefaultsOfNewObjectsAlone) {
  EditSettings(object_);
  I3DExSceneOperation8* fresh = NewObject();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(ReadOptionCode(fresh), facts().loadDefaults.code);
  if (hasKeepTranslation()) {
    EXPECT_EQ(ReadKeepTranslation(fresh), 1);
  }
  EXPECT_EQ(ReadOptionCode(object_), otherCode());
  fresh->Release();
}

// Clone must make exactly one allocation and return a copy with one reference. The original's
// count stays at 1, the layout is the same, and the data lives in a separate block that carries
// the edited settings.
TEST_P(ExtensionObjectTest, CloneCopiesTheEditedSettingsIntoAnIndependentObject) {
  EditSettings(object_);
  const uint64_t allocations = services_.allocateCalls();
  auto* copy = static_cast<I3DExSceneOperation8*>(object_->Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, object_);
  EXPECT_EQ(services_.allocateCalls(), allocations + 1);
  EXPECT_REF(copy, 1);
  EXPECT_REF(object_, 1);
  EXPECT_EQ(DataOffset(copy), DataOffset(object_));
  EXPECT_NE(copy->GetOperationData(), object_->GetOperationData());
  EXPECT_EQ(ReadOptionCode(copy), otherCode()) << "Clone took the defaults, not the object's settings";
  if (hasKeepTranslation()) {
    EXPECT_EQ(ReadKeepTranslation(copy), 0);
  }

  // Nothing is shared afterwards.
  WriteOptionCode(copy, facts().loadDefaults.code);
  // A write on either side must not show on the other, in both directions.
  EXPECT_EQ(ReadOptionCode(object_), otherCode());
  WriteOptionCode(object_, FourCharCode("ABCD"));
  EXPECT_EQ(ReadOptionCode(copy), facts().loadDefaults.code);
  if (hasKeepTranslation()) {
    WriteKeepTranslation(copy, 9);
    EXPECT_EQ(ReadKeepTranslation(object_), 0);
  }

  // The copy counts as an object of its own.
  EXPECT_EQ(object_->Release(), 0u);
  // Cleared so that TearDown skips the object already released.
  object_ = nullptr;
  // The copy alone keeps the module loaded, and its settings must outlive the original.
  EXPECT_EQ(CanUnloadNow(), hr::kFalse);
  EXPECT_EQ(ReadOptionCode(copy), facts().loadDefaults.code) << "the copy did not survive its original";
  EXPECT_EQ(copy->Release(), 0u);
  EXPECT_EQ(CanUnloadNow(), hr::kOk);
}

// Instantiates the suite once for each module kind.
INSTANTIATE_TEST_SUITE_P(Modules, ExtensionObjectTest, ::testing::ValuesIn(host::kModuleKinds),
                         test_common::ModuleName);

}  // namespace
}  // namespace orvel::frame_test
