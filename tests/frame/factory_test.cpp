// The class factory: its own interface lookup and reference count, and
// CreateInstance with every combination of outer object and interface id.
#include <cstddef>
#include <iterator>

#include "tests/frame/module_fixture.h"

namespace orvel::frame_test {
namespace {

// Each test starts with one factory. TearDown releases it unless the test has already freed it and
// set factory_ to null.
class FactoryTest : public ModuleTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ModuleTest::SetUp());
    factory_ = NewFactory();
    ASSERT_NE(factory_, nullptr);
  }
  void TearDown() override {
    if (factory_ != nullptr) {
      EXPECT_EQ(factory_->Release(), 0u);
    }
    ModuleTest::TearDown();
  }

  // Null once a test has dropped the last reference itself.
  IClassFactory* factory_ = nullptr;
};

// An accepted id must return the factory itself and add one reference. A refused id must write
// null and leave the count at 1. Near misses differ from an answered id only in the last byte.
TEST_P(FactoryTest, QueryInterfaceAnswersIUnknownAndIClassFactoryOnly) {
  struct Case {
    GUID iid;
    bool answered;
  } const cases[] = {
      {kIdUnknown, true},          {kIdClassFactory, true},   {kIdExtension, false},
      {kIdDataExchanger, false},   {kIdSceneOperation, false}, {kIdSceneNode, false},
      {NearMiss(kIdUnknown), false}, {NearMiss(kIdClassFactory), false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(::testing::Message() << "case " << i << ": " << ::testing::PrintToString(cases[i].iid));
    void* out = kUntouched;
    if (cases[i].answered) {
      EXPECT_EQ(factory_->QueryInterface(&cases[i].iid, &out), hr::kOk);
      EXPECT_EQ(out, static_cast<void*>(factory_));
      EXPECT_REF(factory_, 2);
      // Drops the reference the query added, so the next case starts again from 1.
      factory_->Release();
    } else {
      EXPECT_EQ(factory_->QueryInterface(&cases[i].iid, &out), hr::kNoInterface);
      EXPECT_EQ(out, nullptr);
      EXPECT_REF(factory_, 1);
    }
  }
  // No lookup allocated anything; the only live block is the fixture's factory.
  EXPECT_EQ(services_.allocator().liveBlocks(), 1u);
}

// The count goes 1, 2, 3, 2, 1, 0. Only the final Release frees the factory, with exactly one call
// to the host's free.
TEST_P(FactoryTest, AddRefAndReleaseReturnTheNewCountAndTheLastReleaseFreesTheFactory) {
  EXPECT_EQ(factory_->AddRef(), 2u);
  EXPECT_EQ(factory_->AddRef(), 3u);
  EXPECT_EQ(factory_->Release(), 2u);
  EXPECT_EQ(factory_->Release(), 1u);
  const uint64_t frees = services_.freeCalls();
  EXPECT_EQ(factory_->Release(), 0u);
  factory_ = nullptr;
  EXPECT_EQ(services_.freeCalls(), frees + 1);
  EXPECT_EQ(services_.allocator().liveBlocks(), 0u);
}

TEST_P(FactoryTest, CreateInstanceAcceptsIUnknownAndTheExtensionIdOnly) {
  // A strict node of the scene stands for the outer object: any call the
  // module made on it would show in the scene's log.
  host::TestNode& outerNode = scene_.Add("outer");
  // Cast through SceneNode to IUnknown. Because the node is strict, any call the module makes on
  // this outer object shows up in the scene's log, which is checked at the end.
  IUnknown* const outer = static_cast<SceneNode*>(&outerNode);
  struct Case {
    const char* what;
    bool withOuter;
    GUID iid;
    HRESULT expected;
  } const cases[] = {
      {"IUnknown", false, kIdUnknown, hr::kOk},
      {"extension id", false, kIdExtension, hr::kOk},
      // Accepted, yet made standalone: the outer object is not aggregated.
      {"outer object, IUnknown", true, kIdUnknown, hr::kOk},
      {"outer object, extension id", true, kIdExtension, hr::kNoInterface},
      {"IClassFactory", false, kIdClassFactory, hr::kNoInterface},
      // The object answers these two, the factory does not hand them out.
      {"{B295B680-...}", false, kIdDataExchanger, hr::kNoInterface},
      {"{B0210D00-...}", false, kIdSceneOperation, hr::kNoInterface},
      {"outer object, {B295B680-...}", true, kIdDataExchanger, hr::kNoInterface},
      {"extension id off in its last byte", false, NearMiss(kIdExtension), hr::kNoInterface},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "case " << i << ": " << c.what);
    const HostTally before = Tally(services_);
    void* out = kUntouched;
    // ASSERT rather than EXPECT, so an unexpected code stops the test before out is used as an
    // object.
    ASSERT_EQ(factory_->CreateInstance(c.withOuter ? outer : nullptr, &c.iid, &out), c.expected);
    // A refusal must write null, make no host call and leave the object count where it was.
    if (c.expected != hr::kOk) {
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(Tally(services_), before) << "a refused CreateInstance reached the host";
      EXPECT_EQ(CanUnloadNow(), hr::kOk) << "a refused CreateInstance moved the object count";
      continue;
    }
    ASSERT_NE(out, nullptr);
    auto* object = static_cast<I3DExSceneOperation8*>(out);
    EXPECT_REF(object, 1);
    // An accepted call allocates exactly one block, the object itself.
    EXPECT_EQ(services_.allocator().liveBlocks(), before.liveBlocks + 1);
    EXPECT_EQ(CanUnloadNow(), hr::kFalse);
    void* self = kUntouched;
    // The query adds a reference and must return the same pointer. The first Release undoes that
    // reference, and the second must reach 0 and free the block.
    EXPECT_EQ(object->QueryInterface(&kIdUnknown, &self), hr::kOk);
    EXPECT_EQ(self, out) << "the caller must receive the object itself";
    object->Release();
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(services_.allocator().liveBlocks(), before.liveBlocks);
    EXPECT_EQ(CanUnloadNow(), hr::kOk);
  }
  // An empty log across all cases shows the outer object was never called.
  EXPECT_EQ(scene_.log().DescribeAll(), "") << "the outer object was used";
}

// kIdClassFactory would otherwise be refused with kNoInterface, but a null out pointer answers
// kPointer first and allocates nothing.
TEST_P(FactoryTest, ANullOutPointerAnswersEPointerAndMakesNothing) {
  for (const GUID& iid : {kIdUnknown, kIdExtension, kIdClassFactory}) {
    SCOPED_TRACE(::testing::PrintToString(iid));
    const HostTally before = Tally(services_);
    EXPECT_EQ(factory_->CreateInstance(nullptr, &iid, nullptr), hr::kPointer);
    EXPECT_EQ(Tally(services_), before);
    EXPECT_EQ(CanUnloadNow(), hr::kOk);
  }
  // QueryInterface applies the same null check for ids it would answer, and the count stays at 1.
  for (const GUID& iid : {kIdUnknown, kIdClassFactory}) {
    EXPECT_EQ(factory_->QueryInterface(&iid, nullptr), hr::kPointer);
  }
  EXPECT_REF(factory_, 1);
}

// Instantiates the suite once for each module kind.
INSTANTIATE_TEST_SUITE_P(Modules, FactoryTest, ::testing::ValuesIn(host::kModuleKinds), test_common::ModuleName);

}  // namespace
}  // namespace orvel::frame_test
