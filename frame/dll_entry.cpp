// Windows builds carry no C runtime and no start-up code: this is the
// library's entry point, the only code of the module that the loader calls
// on its own, as the library is loaded and as it is unloaded.
#include <cstdint>

#include "frame/abi.h"
#include "frame/host_binding.h"
#include "frame/unload_hook.h"

namespace orvel::frame {

// The entry point clears the binding at every unload, bound or not; there is
// nothing to register.
void ClearBindingAtUnload() {}

}  // namespace orvel::frame

namespace {
constexpr uint32_t kProcessDetach = 0;
}  // namespace

// The loader's reasons for calling: 1 as the library is loaded into a
// process, 0 as it is unloaded; 2 and 3 as the process's threads start and
// end, which concern a module without threads of its own as little as the
// arguments do.
extern "C" int ORVEL_STDCALL DllMainCRTStartup(void* /*instance*/, uint32_t reason, void* /*reserved*/) {
  if (reason == kProcessDetach) orvel::frame::ClearBinding();
  // TRUE, always. At load a FALSE would make the host's LoadLibrary fail,
  // and the module has nothing to set up that could fail: its state is
  // plain data that holds its initial values from the moment it is mapped.
  // At any other time the loader ignores the answer.
  return 1;
}
