/*
 * Answers the host-services table for tests. QueryInterface hands out one of five counted service
 * objects unless that slot is refused. Memory calls go to the recording allocator, and each
 * placeholder position adds a line to unexpected_ and answers not-implemented. faults() merges
 * those lines with the allocator's own.
 */
#include "host/test_host_services.h"

#include <cstdio>

#include "host/module_contract.h"

namespace orvel::host {

HRESULT ORVEL_STDCALL HostServiceObject::QueryInterface(const GUID*, void** out) {
  // It always refuses, but still clears *out; a null `out` is tolerated.
  if (out != nullptr) *out = nullptr;
  return hr::kNoInterface;
}

TestHostServices::TestHostServices(uint32_t hostValue) : hostValue_(hostValue) {}

HRESULT ORVEL_STDCALL TestHostServices::QueryInterface(const GUID* iid, void** out) {
  // The id is recorded before matching, so refused and unknown ids are listed too.
  if (recordQueries) queriedIds_.push_back(*iid);
  *out = nullptr;
  // A refused slot returns with *out already null. A granted slot adds a reference to its service
  // object, which the caller must release.
  for (int slot = 0; slot < 5; ++slot) {
    if (SameId(*iid, kIdHostService[slot])) {
      if (refused_[slot]) return hr::kNoInterface;
      services_[slot].AddRef();
      *out = &services_[slot];
      return hr::kOk;
    }
  }
  return hr::kNoInterface;
}

uint32_t ORVEL_STDCALL TestHostServices::AddRef() {
  // Both only count the call. The object's life does not follow its references, so each returns 1.
  ++selfReferenceCalls_;
  return 1;
}

uint32_t ORVEL_STDCALL TestHostServices::Release() {
  ++selfReferenceCalls_;
  return 1;
}

uint32_t ORVEL_STDCALL TestHostServices::GetHostValue() {
  ++hostValueCalls_;
  return hostValue_;
}

void* ORVEL_STDCALL TestHostServices::AllocateMemory(uint32_t bytes) { return allocator_.Allocate(bytes); }

void ORVEL_STDCALL TestHostServices::FreeMemory(void* block) {
  ++freeCalls_;
  allocator_.Free(block);
}

HRESULT TestHostServices::Unexpected(int position) {
  // 64 bytes hold the fixed text and any int position.
  char line[64];
  std::snprintf(line, sizeof line, "unexpected call to HostServices position %d", position);
  unexpected_.emplace_back(line);
  return hr::kNotImplemented;
}

std::vector<std::string> TestHostServices::faults() const {
  std::vector<std::string> all = unexpected_;
  all.insert(all.end(), allocator_.faults().begin(), allocator_.faults().end());
  return all;
}

}  // namespace orvel::host
