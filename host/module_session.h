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

  // DllGetClassObject for the module's class and IClassFactory: a factory
  // with one reference, or null with the answer in `result`.
  IClassFactory* NewFactory(HRESULT* result = nullptr) const;
  // A new object as the host makes one: a factory of its own, CreateInstance
  // for the extension interface, then the scene-operation interface. Empty
  // when the module refuses, with the refusing call and its answer in
  // `failure` ("CreateInstance answered 0x8007000E").
  HeldExtension Create(std::string* failure = nullptr) const;
  HeldExtension Create(const Settings& settings) const;
  // The object's Clone, empty when it answers null.
  static HeldExtension Clone(const HeldExtension& object);

  // What a well-behaved module leaves when every object it made has been
  // released: DllCanUnloadNow answering 0, no host memory held, no call the
  // host did not expect, no reference counted on HostServices, and on
  // `scene`, when given, no misuse and no reference left unreleased. One
  // line per fault; empty for a clean end.
  std::vector<std::string> EndFaults(const Scene* scene = nullptr) const;

 private:
  ModuleKind kind_;
  TestHostServices* services_;
  std::unique_ptr<ModuleLibrary> library_;
};

}  // namespace orvel::host
