// The module a fuzzer process holds sessions with. It is loaded once and
// stays loaded: the fuzzer's coverage counters live in the module, and a
// module that is unloaded takes them with it. What a session leaves behind in
// the module (defaults, the recorded point) is therefore put back before the
// next session starts, so that every session starts from the same state and
// a failing input fails again when it is replayed alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "frame/abi.h"
#include "host/module_contract.h"
#include "host/module_library.h"

namespace orvel::fuzz {

using host::kMemorize;
using host::kMirrorX;
using host::kMirrorY;
using host::kMirrorZ;
using host::kPlace;
using host::ModuleKind;
using host::Settings;

class ModuleUnderTest {
 public:
  // Loads the module the first time it is asked for; aborts when it cannot.
  static ModuleUnderTest& Get(ModuleKind kind);

  ModuleKind kind() const { return kind_; }
  bool mirror() const { return kind_ == ModuleKind::kTwinflip; }
  const host::ModuleLibrary& library() const { return *library_; }
  const GUID& classId() const { return host::Facts(kind_).classId; }
  // The bytes of OperationData the host may write.
  std::size_t dataBytes() const { return host::Facts(kind_).dataBytes; }
  // Where every session starts: the defaults the module has when loaded.
  Settings loadDefaults() const { return host::Facts(kind_).loadDefaults; }

  // Brings defaults and recorded point back to the session start state. The
  // module is left bound to a host that is gone; a session binds its own
  // before anything else.
  void Restore();

  // What the last session left in the module, as its model says.
  Settings defaults{};
  bool recordedPointMoved = false;

 private:
  explicit ModuleUnderTest(ModuleKind kind);
  // One run of Execute with `settings` on a lone node of a scratch scene.
  void RunOnScratchNode(const Settings& settings);

  ModuleKind kind_;
  std::unique_ptr<host::ModuleLibrary> library_;
};

}  // namespace orvel::fuzz
