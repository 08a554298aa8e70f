/*
 * Drives one module through loading, object creation and the end-of-session check. Load opens the
 * file and binds it with InitRDCom to the session's host services, while LoadUnbound only opens
 * it. CreateObject walks DllGetClassObject, then the factory's CreateInstance, then
 * QueryInterface, and releases each intermediate reference so that only the scene-operation
 * reference remains, owned by HeldExtension. EndFaults joins DllCanUnloadNow's answer with
 * HostFaults, one line per fault.
 */
#include "host/module_session.h"

namespace orvel::host {

bool ModuleSession::LoadUnbound(std::string* error) {
  // Resetting first unloads the previous module before the file is opened again, and a failed open
  // leaves the session unloaded.
  library_.reset();
  library_ = ModuleLibrary::Open(facts().path(), error);
  return library_ != nullptr;
}

bool ModuleSession::Load(const std::string& path, std::string* error) {
  library_.reset();
  library_ = ModuleLibrary::Open(path, error);
  if (library_ == nullptr) return false;
  // Binding happens only after Open has found all three exports.
  library_->InitRDCom(services_);
  return true;
}

IClassFactory* NewFactory(const ModuleLibrary& library, ModuleKind kind, HRESULT* result) {
  void* factory = nullptr;
  const HRESULT answer = library.GetClassObject(&Facts(kind).classId, &kIdClassFactory, &factory);
  // `result` may be null; the answer is still used below to pick the return value.
  if (result != nullptr) *result = answer;
  // Only kOk counts, so kFalse (1) is treated as a refusal too.
  return answer == hr::kOk ? static_cast<IClassFactory*>(factory) : nullptr;
}

HeldExtension CreateObject(const ModuleLibrary& library, ModuleKind kind, std::string* failure) {
  std::string ignored;
  if (failure == nullptr) failure = &ignored;
  HRESULT result = hr::kOk;
  IClassFactory* factory = NewFactory(library, kind, &result);
  if (factory == nullptr) {
    *failure = "DllGetClassObject answered " + ResultText(result);
    return HeldExtension();
  }
  void* extension = nullptr;
  result = factory->CreateInstance(nullptr, &kIdExtension, &extension);
  // Each object gets a factory of its own, released here so that no factory outlives the call and
  // keeps DllCanUnloadNow from answering 0.
  factory->Release();
  if (result != hr::kOk || extension == nullptr) {
    *failure = "CreateInstance answered " + ResultText(result);
    return HeldExtension();
  }
  void* operation = nullptr;
  result = static_cast<I3DExtension*>(extension)->QueryInterface(&kIdSceneOperation, &operation);
  // On success the operation pointer holds its own reference and keeps the object alive; on
  // failure this Release drops the object.
  static_cast<I3DExtension*>(extension)->Release();
  if (result != hr::kOk || operation == nullptr) {
    *failure = "QueryInterface for the scene-operation interface answered " + ResultText(result);
    return HeldExtension();
  }
  // HeldExtension takes over the one reference left.
  return HeldExtension(static_cast<I3DExSceneOperation8*>(operation));
}

HeldExtension ModuleSession::Create(const Settings& settings) const {
  HeldExtension object = Create();
  // Settings are written only into an object that was made; an empty handle is returned as it is.
  if (object) WriteSettings(kind_, object.get(), settings);
  return object;
}

HeldExtension ModuleSession::Create(OptionCode code) const {
  HeldExtension object = Create();
  if (object) WriteOptionCode(object.get(), code);
  return object;
}

HeldExtension ModuleSession::Clone(const HeldExtension& object) {
  // One table serves every interface of the object, so the copy's
  // I3DExtension pointer is its scene-operation pointer too.
  return HeldExtension(static_cast<I3DExSceneOperation8*>(object.get()->Clone()));
}

std::string UnloadRefusal(const ModuleLibrary& library) {
  const HRESULT answer = library.CanUnloadNow();
  // Any answer other than 0, kFalse included, yields a refusal line.
  if (answer == hr::kOk) return std::string();
  return library.path() + ": DllCanUnloadNow answered " + ResultText(answer) + ": an object or a server lock is left";
}

std::vector<std::string> HostFaults(const TestHostServices& services, const Scene* scene) {
  std::vector<std::string> faults;
  for (const std::string& fault : services.faults()) faults.push_back("host services: " + fault);
  const std::string leaks = services.allocator().LeakReport();
  // Splits the leak report into lines; "a\nb" gives "a" then "b", and a trailing newline adds no
  // empty line, because `at` then equals the size.
  for (std::size_t at = 0; at < leaks.size();) {
    const std::size_t end = leaks.find('\n', at);
    faults.push_back("host memory not given back: " + leaks.substr(at, end - at));
    at = end == std::string::npos ? leaks.size() : end + 1;
  }
  // Any count above zero is reported as a single fault.
  if (services.selfReferenceCalls() != 0) faults.push_back("host services: the module counted references on them");
  if (scene != nullptr) {
    for (const std::string& fault : scene->faults()) faults.push_back("scene: " + fault);
  }
  return faults;
}

std::vector<std::string> ModuleSession::EndFaults(const Scene* scene) const {
  std::vector<std::string> faults;
  // Without a loaded library, the unload check is skipped and only the host faults are reported.
  if (library_ != nullptr) {
    if (std::string refusal = UnloadRefusal(*library_); !refusal.empty()) faults.push_back(refusal);
  }
  const std::vector<std::string> hostFaults = HostFaults(*services_, scene);
  faults.insert(faults.end(), hostFaults.begin(), hostFaults.end());
  return faults;
}

}  // namespace orvel::host
