#include "frame/host_binding.h"

#include <cstdlib>

namespace orvel::frame {

HostServices* BoundServices = nullptr;
IUnknown* HostServiceSlots[5] = {};
uint32_t HostValue = 0;

namespace {
// Whether ClearBinding is on this load's list of termination routines. The
// list lives in the C runtime's memory, not the host's, and an entry stays
// until the library is unloaded: registering at every binding would grow it
// for as long as the host keeps binding.
bool ClearBindingRegistered = false;

void ClearBindingAtExit() { ClearBinding(); }
}  // namespace

void BindHost(HostServices* services) {
  if (services == nullptr) return;
  // The platform runs the routine when this library is unloaded. A refused
  // registration is of no consequence beyond being tried again next time.
  if (!ClearBindingRegistered) ClearBindingRegistered = std::atexit(ClearBindingAtExit) == 0;
  BoundServices = services;
  for (int slot = 0; slot < 5; ++slot) {
    services->QueryInterface(&kHostServiceIds[slot], reinterpret_cast<void**>(&HostServiceSlots[slot]));
  }
  HostValue = services->GetHostValue();
}

void ClearBinding() { BoundServices = nullptr; }

void* HostAlloc(uint32_t bytes) {
  if (BoundServices == nullptr) return nullptr;
  return BoundServices->AllocateMemory(bytes);
}

void HostFree(void* block) {
  if (BoundServices == nullptr || block == nullptr) return;
  BoundServices->FreeMemory(block);
}

}  // namespace orvel::frame
