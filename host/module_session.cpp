#include "host/module_session.h"

namespace orvel::host {

bool ModuleSession::LoadUnbound(std::string* error) {
  library_.reset();
  library_ = ModuleLibrary::Open(facts().path(), error);
  return library_ != nullptr;
}

bool ModuleSession::Load(const std::string& path, std::string* error) {
  library_.reset();
  library_ = ModuleLibrary::Open(path, error);
  if (library_ == nullptr) return false;
  library_->InitRDCom(services_);
  return true;
}

IClassFactory* ModuleSession::NewFactory(HRESULT* result) const {
  void* factory = nullptr;
  const HRESULT answer = library_->GetClassObject(&facts().classId, &kIdClassFactory, &factory);
  if (result != nullptr) *result = answer;
  return answer == hr::kOk ? static_cast<IClassFactory*>(factory) : nullptr;
}

HeldExtension ModuleSession::Create(std::string* failure) const {
  std::string ignored;
  if (failure == nullptr) failure = &ignored;
  HRESULT result = hr::kOk;
  IClassFactory* factory = NewFactory(&result);
  if (factory == nullptr) {
    *failure = "DllGetClassObject answered " + ResultText(result);
    return HeldExtension();
  }
  void* extension = nullptr;
  result = factory->CreateInstance(nullptr, &kIdExtension, &extension);
  factory->Release();
  if (result != hr::kOk || extension == nullptr) {
    *failure = "CreateInstance answered " + ResultText(result);
    return HeldExtension();
  }
  void* operation = nullptr;
  result = static_cast<I3DExtension*>(extension)->QueryInterface(&kIdSceneOperation, &operation);
  static_cast<I3DExtension*>(extension)->Release();
  if (result != hr::kOk || operation == nullptr) {
    *failure = "QueryInterface for the scene-operation interface answered " + ResultText(result);
    return HeldExtension();
  }
  return HeldExtension(static_cast<I3DExSceneOperation8*>(operation));
}

HeldExtension ModuleSession::Create(const Settings& settings) const {
  HeldExtension object = Create();
  if (object) WriteSettings(kind_, object.get(), settings);
  return object;
}

HeldExtension ModuleSession::Clone(const HeldExtension& object) {
  // One table serves every interface of the object, so the copy's
  // I3DExtension pointer is its scene-operation pointer too.
  return HeldExtension(static_cast<I3DExSceneOperation8*>(object.get()->Clone()));
}

std::vector<std::string> ModuleSession::EndFaults(const Scene* scene) const {
  std::vector<std::string> faults;
  if (library_ != nullptr) {
    const HRESULT unload = library_->CanUnloadNow();
    if (unload != hr::kOk) {
      faults.push_back("DllCanUnloadNow answered " + ResultText(unload) + ": an object or a server lock is left");
    }
  }
  for (const std::string& fault : services_->faults()) faults.push_back("host services: " + fault);
  if (services_->allocator().liveBlocks() != 0) {
    faults.push_back("host memory not given back:\n" + services_->allocator().LeakReport());
  }
  if (services_->selfReferenceCalls() != 0) faults.push_back("the module counted references on HostServices");
  if (scene != nullptr) {
    for (const std::string& fault : scene->faults()) faults.push_back("scene: " + fault);
  }
  return faults;
}

}  // namespace orvel::host
