/*
 * Helpers the fixtures share: a snapshot of what the host services recorded, gtest printing for
 * that snapshot, and the byte distance from an object to its data. Each ModuleTest loads the
 * module unbound and then binds it to `services_`. Each test ends with every fault the session
 * finds reported as a failure before the module is unloaded. NewObject goes through NewFactory and
 * drops its own factory again, so the object it returns holds the only count.
 */
#include "tests/frame/module_fixture.h"

namespace orvel::frame_test {

HostTally Tally(const host::TestHostServices& services) {
  return HostTally{services.allocateCalls(), services.freeCalls(), services.allocator().liveBlocks(),
                   services.queriedIds().size(), services.hostValueCalls()};
}

// gtest finds this by argument-dependent lookup, so a failed HostTally comparison prints each
// field instead of raw bytes.
void PrintTo(const HostTally& tally, std::ostream* out) {
  *out << "{allocations " << tally.allocations << ", frees " << tally.frees << ", live blocks " << tally.liveBlocks
       << ", queries " << tally.queries << ", host value calls " << tally.hostValueCalls << "}";
}

std::ptrdiff_t DataOffset(I3DExSceneOperation8* object) {
  // The difference is in bytes from the interface pointer; TableTest expects sizeof(void*) + 4
  // here.
  return static_cast<const char*>(object->GetOperationData()) - reinterpret_cast<const char*>(object);
}

void ModuleTest::SetUp() {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_EQ(library().InitRDCom(&services_), hr::kOk);
}

void ModuleTest::TearDown() {
  for (const std::string& fault : session_.EndFaults(&scene_)) ADD_FAILURE() << fault;
  Unload();
}

void ModuleTest::Load() {
  std::string error;
  ASSERT_TRUE(session_.LoadUnbound(&error)) << error;
}

IClassFactory* ModuleTest::NewFactory() {
  HRESULT result = hr::kFail;
  IClassFactory* factory = session_.NewFactory(&result);
  EXPECT_EQ(result, hr::kOk) << "DllGetClassObject";
  return factory;
}

I3DExSceneOperation8* ModuleTest::NewObject() {
  IClassFactory* factory = NewFactory();
  if (factory == nullptr) return nullptr;
  void* out = kUntouched;
  const HRESULT result = factory->CreateInstance(nullptr, &kIdExtension, &out);
  factory->Release();
  EXPECT_EQ(result, hr::kOk) << "CreateInstance";
  return result == hr::kOk ? static_cast<I3DExSceneOperation8*>(out) : nullptr;
}

}  // namespace orvel::frame_test
