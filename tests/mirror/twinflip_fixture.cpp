/*
 * Gives each TwinflipTest a freshly loaded module, its factory and one first object, then takes
 * them down in reverse order. Objects made through NewObject are tracked in objects_, so tests
 * never release them; TearDown expects each object, and then the factory, to drop to zero
 * references. The session's end faults become test failures before it unloads.
 */
#include "tests/mirror/twinflip_fixture.h"

#include <string>

namespace orvel::mirror_test {

void TwinflipTest::SetUp() {
  std::string error;
  ASSERT_TRUE(session_.Load(&error)) << error;
  factory_ = session_.NewFactory();
  ASSERT_NE(factory_, nullptr);
  object_ = NewObject();
  ASSERT_NE(object_, nullptr);
}

void TwinflipTest::TearDown() {
  for (I3DExSceneOperation8* object : objects_) {
    EXPECT_EQ(object->Release(), 0u);
  }
  objects_.clear();
  if (factory_ != nullptr) {
    EXPECT_EQ(factory_->Release(), 0u);
  }
  factory_ = nullptr;
  // When Load failed in SetUp there is no session to end, so end faults and Unload are skipped.
  if (!session_.loaded()) return;
  for (const std::string& fault : session_.EndFaults(&scene_)) ADD_FAILURE() << fault;
  session_.Unload();
}

I3DExSceneOperation8* TwinflipTest::NewObject() {
  void* object = nullptr;
  EXPECT_EQ(factory_->CreateInstance(nullptr, &host::kIdExtension, &object), hr::kOk);
  if (object == nullptr) return nullptr;
  auto* operation = static_cast<I3DExSceneOperation8*>(object);
  objects_.push_back(operation);
  return operation;
}

host::TestNode* TwinflipTest::CopyBeside(const host::TestNode& source) {
  const host::TestNode* parent = source.parent();
  if (parent == nullptr) return nullptr;
  const auto& list = parent->children();
  // Stopping one short keeps list[i + 1] in range; a source listed last yields null.
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    // Only the very next sibling is checked, so a copy placed further along still gives null.
    if (list[i] == &source) return list[i + 1]->copyOf() == &source ? list[i + 1] : nullptr;
  }
  return nullptr;
}

}  // namespace orvel::mirror_test
