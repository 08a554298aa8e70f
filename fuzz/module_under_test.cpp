#include "fuzz/module_under_test.h"

#include <string>

#include "fuzz/invariant.h"
#include "host/module_session.h"

namespace orvel::fuzz {

namespace {
constexpr const char* kStart = "the module returns to the session start state";
}  // namespace

ModuleUnderTest& ModuleUnderTest::Get(ModuleKind kind) {
  // Never destroyed: the module stays loaded until the process ends.
  static ModuleUnderTest* modules[2] = {};
  ModuleUnderTest*& module = modules[static_cast<int>(kind)];
  if (module == nullptr) module = new ModuleUnderTest(kind);
  return *module;
}

ModuleUnderTest::ModuleUnderTest(ModuleKind kind) : kind_(kind) {
  std::string error;
  library_ = host::ModuleLibrary::Open(host::Facts(kind).path(), &error);
  if (library_ == nullptr) Violated("the module loads", error);

  // Unbound, the module has no memory to make anything with.
  void* out = &out;
  if (library_->GetClassObject(&classId(), &host::kIdClassFactory, &out) != hr::kOutOfMemory || out != nullptr) {
    Violated(invariant::kAnswers, "DllGetClassObject before any binding answers E_OUTOFMEMORY with null");
  }
  if (library_->CanUnloadNow() != hr::kOk) Violated(invariant::kUnloadAnswer, "a fresh module may be unloaded");

  defaults = loadDefaults();
  // The recorded point starts recorded, at the origin, for every session
  // alike; only the first session of a process could otherwise see it unset.
  recordedPointMoved = !mirror();
  Restore();
}

void ModuleUnderTest::Restore() {
  if (defaults == loadDefaults() && !recordedPointMoved) return;
  // A memorize run on a node placed by the identity with its pivot at the
  // origin records the origin; a mirror run stores what it ran with.
  RunOnScratchNode(loadDefaults());
  defaults = loadDefaults();
  recordedPointMoved = false;
}

void ModuleUnderTest::RunOnScratchNode(const Settings& settings) {
  host::TestHostServices services(0x5c7a7c40u);
  host::Scene scene;
  host::TestNode& node = scene.Add("scratch");
  library_->InitRDCom(&services);

  std::string failure;
  host::HeldExtension object = host::CreateObject(*library_, kind_, &failure);
  if (!object) Violated(kStart, "no object for the scratch run: " + failure);
  host::WriteSettings(kind_, object.get(), settings);
  if (!object.get()->Execute(0, &node, 0, 0, 0)) Violated(kStart, "the scratch run did nothing");
  object.Release();

  if (std::string refusal = host::UnloadRefusal(*library_); !refusal.empty()) Violated(kStart, refusal);
  for (const std::string& fault : host::HostFaults(services, &scene)) Violated(kStart, fault);
}

}  // namespace orvel::fuzz
