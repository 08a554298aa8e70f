// One module as the host drives it from load to unload: the built file
// loaded and bound to a recording host, factories and extension objects made
// through the exports, and the check every session ends with.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frame/extension_interfaces.h"
#include "host/held_extension.h"
#include "host/module_contract.h"
#include "host/module_library.h"
#include "host/scene.h"
#include "host/test_host_services.h"

namespace orvel::host {

// The host's part of a session, for hosts that hold their modules their own
// way. A factory from DllGetClassObject for the module's class and
// IClassFactory, or null with the answer in `result`.
IClassFactory* NewFactory(const ModuleLibrary& library, ModuleKind kind, HRESULT* result = nullptr);
// A new object as the host makes one: a factory of its own, CreateInstance
// for the extension interface, then the scene-operation interface. Empty
// when the module refuses, with the refusing call and its answer in
// `failure` ("CreateInstance answered 0x8007000E").
HeldExtension CreateObject(const ModuleLibrary& library, ModuleKind kind, std::string* failure = nullptr);
// Empty when DllCanUnloadNow answers 0; else what it answered.
std::string UnloadRefusal(const ModuleLibrary& library);
// What the host saw go wrong: calls it did not expect, its memory not given
// back, references counted on HostServices, and on `scene`, when given,
// misuse and references left unreleased. One line per fault.
std::vector<std::string> HostFaults(const TestHostServices& services, const Scene* scene);

class ModuleSession {
 public:
  // The session binds the module to `services`, which must outlive it.
  ModuleSession(ModuleKind kind, TestHostServices& services) : kind_(kind), services_(&services) {}
  ModuleSession(const ModuleSession&) = delete;
  ModuleSession& operator=(const ModuleSession&) = delete;

  // Loads the module's built file, or the one at `path`, afresh and binds it
  // to the host's services. False with a message in `error` when the file
  // cannot be loaded or lacks an export.
  bool Load(std::string* error) { return Load(Facts(kind_).path(), error); }
  bool Load(const std::string& path, std::string* error);
  // Loads without binding, for what a module does before its first binding.
  bool LoadUnbound(std::string* error);
  // Unloads the module; its termination routines run here. Objects it made
  // must be gone by then.
  void Unload() { library_.reset(); }
  bool loaded() const { return library_ != nullptr; }

  ModuleKind kind() const { return kind_; }
  const ModuleFacts& facts() const { return Facts(kind_); }
  ModuleLibrary& library() const { return *library_; }
  TestHostServices& services() const { return *services_; }

  IClassFactory* NewFactory(HRESULT* result = nullptr) const { return host::NewFactory(*library_, kind_, result); }
  HeldExtension Create(std::string* failure = nullptr) const { return CreateObject(*library_, kind_, failure); }
  // The same, with `settings` (or only the code) written into the new
  // object's OperationData.
  HeldExtension Create(const Settings& settings) const;
  HeldExtension Create(OptionCode code) const;
  // The object's Clone, empty when it answers null.
  static HeldExtension Clone(const HeldExtension& object);

  // What a well-behaved module leaves when every object it made has been
  // released: DllCanUnloadNow answering 0 and none of the HostFaults. One
  // line per fault; empty for a clean end.
  std::vector<std::string> EndFaults(const Scene* scene = nullptr) const;

 private:
  ModuleKind kind_;
  TestHostServices* services_;
  std::unique_ptr<ModuleLibrary> library_;
};

}  // namespace orvel::host
