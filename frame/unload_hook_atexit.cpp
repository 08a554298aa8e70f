// ELF builds: the C runtime runs a shared library's atexit routines when the
// library is unloaded.
#include <cstdlib>

#include "frame/host_binding.h"
#include "frame/unload_hook.h"

namespace orvel::frame {

namespace {
// Whether ClearBinding is on this load's list of termination routines. The
// list lives in the C runtime's memory, not the host's, and an entry stays
// until the library is unloaded: registering at every binding would grow it
// for as long as the host keeps binding.
bool ClearBindingRegistered = false;

void ClearBindingAtExit() { ClearBinding(); }
}  // namespace

void ClearBindingAtUnload() {
  if (!ClearBindingRegistered) ClearBindingRegistered = std::atexit(ClearBindingAtExit) == 0;
}

}  // namespace orvel::frame
