// DllGetClassObject and DllCanUnloadNow, as the host calls them by name.
#include <cstddef>
#include <iterator>

#include "tests/frame/module_fixture.h"

namespace orvel::frame_test {
namespace {

// Adds nothing to ModuleTest; the separate name gives these export tests a suite of their own,
// which the last line instantiates once for each module kind.
class ExportsTest : public ModuleTest {};

// Every case here must be refused without touching the out pointer, the host or the object count.
// Several rows get more than one thing wrong at once, so the expected code also shows which check
// the module makes first.
TEST_P(ExportsTest, DllGetClassObjectRefusesWrongIdsAndNullOutPointers) {
  const GUID own = facts().classId;
  struct Case {
    const char* what;
    GUID clsid;
    GUID iid;
    // When set, the call passes nullptr in place of &out, so only the answer can be checked.
    bool nullOut;
    HRESULT expected;
  } const cases[] = {
      {"the other module's class id", otherClassId(), kIdClassFactory, false, hr::kFail},
      {"IUnknown as class id", kIdUnknown, kIdUnknown, false, hr::kFail},
      {"class id off in its last byte", NearMiss(own), kIdClassFactory, false, hr::kFail},
      {"the extension's id as interface", own, kIdExtension, false, hr::kNoInterface},
      {"an id the object answers", own, kIdDataExchanger, false, hr::kNoInterface},
      {"IClassFactory off in its last byte", own, NearMiss(kIdClassFactory), false, hr::kNoInterface},
      {"IUnknown off in its last byte", own, NearMiss(kIdUnknown), false, hr::kNoInterface},
      // The class id is judged first.
      {"both ids wrong", otherClassId(), kIdExtension, false, hr::kFail},
      {"wrong class id, null out pointer", otherClassId(), kIdClassFactory, true, hr::kFail},
      {"null out pointer", own, kIdClassFactory, true, hr::kPointer},
      {"null out pointer for IUnknown", own, kIdUnknown, true, hr::kPointer},
      // A refused interface id writes nothing, so a null out pointer does
      // not change the answer.
      {"the extension's id, null out pointer", own, kIdExtension, true, hr::kNoInterface},
      {"IClassFactory off in its last byte, null out pointer", own, NearMiss(kIdClassFactory), true,
       hr::kNoInterface},
  };
  // For each row: take the host's tally, preset out to kUntouched, call, then require the same
  // tally, an untouched out and a module that may still unload.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "case " << i << ": " << c.what);
    const HostTally before = Tally(services_);
    // The sentinel shows that a refusal from DllGetClassObject writes nothing at all, not even
    // null; CreateInstance and QueryInterface refusals elsewhere write null instead.
    void* out = kUntouched;
    EXPECT_EQ(GetClassObject(c.clsid, c.iid, c.nullOut ? nullptr : &out), c.expected);
    EXPECT_EQ(out, kUntouched);
    // Comparing the whole tally catches any allocation or other host call made on the way to a
    // refusal.
    EXPECT_EQ(Tally(services_), before) << "a refused call reached the host";
    EXPECT_EQ(CanUnloadNow(), hr::kOk);
  }
}

TEST_P(ExportsTest, EachDllGetClassObjectHandsOutAFreshFactoryWithOneReference) {
  for (const GUID& iid : {kIdUnknown, kIdClassFactory}) {
    SCOPED_TRACE(::testing::PrintToString(iid));
    void* first = kUntouched;
    void* second = kUntouched;
    // Two calls with the same ids must give two distinct blocks, because each call allocates a new
    // factory from the host. That is why two blocks are live afterwards.
    ASSERT_EQ(GetClassObject(facts().classId, iid, &first), hr::kOk);
    ASSERT_EQ(GetClassObject(facts().classId, iid, &second), hr::kOk);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, kUntouched);
    EXPECT_NE(first, second);
    EXPECT_EQ(services_.allocator().liveBlocks(), 2u);
    auto* a = static_cast<IClassFactory*>(first);
    auto* b = static_cast<IClassFactory*>(second);
    // Each factory starts with one reference, the caller's, and no other.
    EXPECT_REF(a, 1);
    EXPECT_REF(b, 1);
    // Factories are not counted: the module may go while one is alive.
    EXPECT_EQ(CanUnloadNow(), hr::kOk);
    // Each last Release returns its own block to the host, so the live count falls from 2 to 1 to
    // 0 one factory at a time.
    EXPECT_EQ(a->Release(), 0u);
    EXPECT_EQ(services_.allocator().liveBlocks(), 1u);
    EXPECT_EQ(b->Release(), 0u);
    EXPECT_EQ(services_.allocator().liveBlocks(), 0u);
    EXPECT_EQ(CanUnloadNow(), hr::kOk);
  }
}

// Only live objects and server locks hold the module. A factory alone leaves CanUnloadNow at kOk.
TEST_P(ExportsTest, DllCanUnloadNowAnswersOneWhileAnObjectOrALockIsLeft) {
  IClassFactory* factory = NewFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(CanUnloadNow(), hr::kOk);

  I3DExSceneOperation8* object = NewObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(CanUnloadNow(), hr::kFalse);
  EXPECT_EQ(factory->LockServer(1), hr::kOk);
  // The object is gone, but the lock taken just before keeps the answer at kFalse.
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(CanUnloadNow(), hr::kFalse) << "the lock is still held";
  EXPECT_EQ(factory->LockServer(0), hr::kOk);
  EXPECT_EQ(CanUnloadNow(), hr::kOk);

  // Releasing the factory that took a lock does not give it back.
  EXPECT_EQ(factory->LockServer(1), hr::kOk);
  // The factory is freed at count zero, yet the lock it took stays counted.
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(CanUnloadNow(), hr::kFalse);
  IClassFactory* other = NewFactory();
  ASSERT_NE(other, nullptr);
  // Unlocking through a second factory balances the first factory's lock, because there is one
  // lock count for the whole module.
  EXPECT_EQ(other->LockServer(0), hr::kOk) << "the lock count is the module's, not the factory's";
  EXPECT_EQ(CanUnloadNow(), hr::kOk);
  other->Release();
}

// Traced count: 0, then -1 and -2 after the two unlocks, then -1 after LockServer(-1), then 0
// after LockServer(0x100). Only that last step lets the module unload.
TEST_P(ExportsTest, AnUnmatchedUnlockKeepsTheModuleUntilANonZeroLock) {
  IClassFactory* factory = NewFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->LockServer(0), hr::kOk);
  EXPECT_EQ(CanUnloadNow(), hr::kFalse) << "a negative lock count must not read as unlocked";
  EXPECT_EQ(factory->LockServer(0), hr::kOk);
  EXPECT_EQ(CanUnloadNow(), hr::kFalse);
  // Any non-zero 32-bit value locks; 0x100 is zero in its low byte, so a
  // module reading a one-byte truth value would unlock instead.
  EXPECT_EQ(factory->LockServer(-1), hr::kOk);
  EXPECT_EQ(CanUnloadNow(), hr::kFalse);
  EXPECT_EQ(factory->LockServer(0x100), hr::kOk);
  EXPECT_EQ(CanUnloadNow(), hr::kOk);
  factory->Release();
}

// Runs every test above once for each entry of host::kModuleKinds, named by
// test_common::ModuleName.
INSTANTIATE_TEST_SUITE_P(Modules, ExportsTest, ::testing::ValuesIn(host::kModuleKinds), test_common::ModuleName);

}  // namespace
}  // namespace orvel::frame_test
