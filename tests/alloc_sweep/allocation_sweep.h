// Runs a host scenario once with every request for memory granted, to count
// the requests it makes, and then once for every k from 1 to that count with
// the k-th request refused. Every run starts from a freshly loaded module
// bound to a fresh recording host, so that no run sees what another left in
// the module, and ends with the same demands: the scenario has released
// everything it got, DllCanUnloadNow answers 0, the host holds no block of
// the module's, and neither the host services nor the scene saw misuse.
//
// The scenario itself checks the documented answer of each call whose
// request was refused (RefusedDuring tells which).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "frame/extension_interfaces.h"
#include "host/module_session.h"
#include "tests/common/host_printers.h"

namespace orvel::sweep_test {

using host::kIdExtension;
using host::kIdUnknown;
using host::kMemorize;
using host::kMirrorY;
using host::kPlace;
using host::ModuleKind;

// One run of a scenario: the module, its host and a scene.
class SweepRun {
 public:
  SweepRun(ModuleKind module, uint64_t refuse);
  ~SweepRun();
  SweepRun(const SweepRun&) = delete;
  SweepRun& operator=(const SweepRun&) = delete;

  bool loaded() const { return session_.loaded(); }
  ModuleKind module() const { return session_.kind(); }
  host::TestHostServices& services() { return services_; }
  host::Scene& scene() { return scene_; }
  const host::ModuleLibrary& library() const { return session_.library(); }
  const host::ModuleSession& session() const { return session_; }

  // Whether the host refused a request while `call` ran.
  bool RefusedDuring(const std::function<void()>& call);

  // The documented answers of the three calls that allocate, judged here:
  // null (and E_OUTOFMEMORY) exactly when the request was refused.
  IClassFactory* GetFactory();
  I3DExSceneOperation8* Create(IClassFactory* factory, const GUID& iid);
  I3DExSceneOperation8* Clone(I3DExSceneOperation8* object);

  // Live extension objects and the lock balance as this run counts them;
  // DllCanUnloadNow must agree after every call that could change them.
  void ExpectUnloadAnswer() const;
  void Released(I3DExSceneOperation8* object);
  void LockServer(IClassFactory* factory, bool lock);

  static bool Execute(I3DExSceneOperation8* object, host::TestNode* node) {
    return object->Execute(0x0badf00du, node, 1u, 2u, 3u);
  }
  void SetOption(I3DExSceneOperation8* object, OptionCode code, uint8_t keepTranslation = 1) const;

 private:
  int32_t liveObjects_ = 0;
  int32_t locks_ = 0;
  host::TestHostServices services_;
  host::Scene scene_;
  // Last, so that the module is unloaded before its host goes.
  host::ModuleSession session_;
};

using Scenario = std::function<void(SweepRun&)>;

// Counts the scenario's requests, then reruns it refusing each in turn.
// Returns the count.
uint64_t SweepAllocations(ModuleKind module, const Scenario& scenario);

}  // namespace orvel::sweep_test
