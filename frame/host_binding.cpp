/*
 * Binds the module to one host's services: BindHost keeps the pointer, queries five service
 * interfaces into HostServiceSlots and reads the host value, and HostAlloc and HostFree go through
 * whatever services are bound.
 */
#include "frame/host_binding.h"

#include "frame/unload_hook.h"

namespace orvel::frame {

HostServices* BoundServices = nullptr;
IUnknown* HostServiceSlots[5] = {};
uint32_t HostValue = 0;

void BindHost(HostServices* services) {
  // A null host leaves any earlier binding as it was.
  if (services == nullptr) return;
  ClearBindingAtUnload();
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
