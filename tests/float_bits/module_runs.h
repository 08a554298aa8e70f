// Both modules loaded side by side, bound to one recording host, and run the
// way the host runs them: a new extension object from the factory for every
// run, released right after it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/extension_interfaces.h"
#include "host/module_session.h"

namespace orvel::float_bits {

using host::kMemorize;
using host::kMirrorX;
using host::kMirrorY;
using host::kMirrorZ;
using host::kPlace;

class ModuleRuns {
 public:
  // Loads OrvelPinmark and OrvelTwinflip; false with a message when either
  // cannot be loaded.
  bool Load(std::string* error);

  // Execute of a new Pinmark with `option` on `node`.
  bool Pinmark(OptionCode option, SceneNode* node);
  // Execute of a new Twinflip with `option` and `keepTranslation` on `node`.
  bool Twinflip(OptionCode option, uint8_t keepTranslation, SceneNode* node);

  // Called right before each Execute (true) and right after it (false),
  // with nothing of the host's own in between.
  std::function<void(bool entering)> aroundExecute;

  // Faults of the host's services, and modules that could not be unloaded.
  std::vector<std::string> Finish();

 private:
  bool Run(const host::ModuleSession& session, const host::Settings& settings, SceneNode* node);

  host::TestHostServices services_;
  host::ModuleSession pinmark_{host::ModuleKind::kPinmark, services_};
  host::ModuleSession twinflip_{host::ModuleKind::kTwinflip, services_};
};

// Every float the modules handed to the host in `log`, in call order, as
// its bits: SetPivot's vector, SetPlacement's and SetTransform's record.
std::vector<uint32_t> WrittenFloats(const host::CallLog& log);

// "(0x1p+0, -0x1.8p-1, ...)": floats to the last bit.
std::string HexFloats(const float* values, int count);

}  // namespace orvel::float_bits
