/*
 * Runs each module's operation on a node through a fresh extension object, lets a hook bracket
 * every Execute, and gathers the floats the modules wrote from the host's call log as raw bits.
 * Load must come before any run; Finish reports host faults and unload refusals, then unloads both
 * modules.
 */
#include "tests/float_bits/module_runs.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace orvel::float_bits {

namespace {

// The four arguments of Execute that the operations do not read.
constexpr uint32_t kIgnored = 0xdeadbeefu;

// Copied as bytes, never through a float register: an x87 load and store
// would quiet a signalling NaN.
void AppendFloats(std::vector<uint32_t>& bits, const void* record, std::size_t count) {
  const std::size_t first = bits.size();
  bits.resize(first + count);
  std::memcpy(&bits[first], record, count * sizeof(uint32_t));
}

}  // namespace

// The && stops at the first failure: Twinflip is not tried when Pinmark fails, and error keeps
// Pinmark's message.
bool ModuleRuns::Load(std::string* error) { return pinmark_.Load(error) && twinflip_.Load(error); }

bool ModuleRuns::Pinmark(OptionCode option, SceneNode* node) { return Run(pinmark_, {option, 0}, node); }

bool ModuleRuns::Twinflip(OptionCode option, uint8_t keepTranslation, SceneNode* node) {
  return Run(twinflip_, {option, keepTranslation}, node);
}

bool ModuleRuns::Run(const host::ModuleSession& session, const host::Settings& settings, SceneNode* node) {
  host::HeldExtension operation = session.Create(settings);
  // No extension object means the run fails without calling the hook.
  if (!operation) return false;
  // The hook wraps only Execute, so Create's work and the object's release, at scope exit, fall
  // outside it.
  if (aroundExecute) aroundExecute(true);
  const bool result = operation.get()->Execute(kIgnored, node, kIgnored, kIgnored, kIgnored);
  if (aroundExecute) aroundExecute(false);
  return result;
}

std::vector<std::string> ModuleRuns::Finish() {
  std::vector<std::string> faults;
  for (const host::ModuleSession* session : {&pinmark_, &twinflip_}) {
    // A session that never loaded has nothing to unload.
    if (!session->loaded()) continue;
    if (std::string refusal = host::UnloadRefusal(session->library()); !refusal.empty()) faults.push_back(refusal);
  }
  // Gathered while both modules are still loaded, before the Unload calls.
  const std::vector<std::string> hostFaults = host::HostFaults(services_, nullptr);
  faults.insert(faults.end(), hostFaults.begin(), hostFaults.end());
  pinmark_.Unload();
  twinflip_.Unload();
  return faults;
}

std::vector<uint32_t> WrittenFloats(const host::CallLog& log) {
  std::vector<uint32_t> bits;
  for (const host::Call& call : log.calls()) {
    switch (call.method) {
      // The static_asserts guarantee the records are packed 32-bit floats with no padding, so a
      // raw copy lines up.
      case host::Method::kSetPivot:
        static_assert(sizeof(Vector3) == 3 * sizeof(uint32_t));
        AppendFloats(bits, &log.value(call).vector, 3);
        break;
      case host::Method::kSetPlacement:
      case host::Method::kSetTransform:
        static_assert(sizeof(NodeTransform) == 13 * sizeof(uint32_t));
        AppendFloats(bits, &log.value(call).transform, 13);
        break;
      default:
        break;
    }
  }
  return bits;
}

std::string HexFloats(const float* values, int count) {
  std::string text = "(";
  for (int i = 0; i < count; ++i) {
    char one[32];
    // %a prints the exact binary value, e.g. 1.5 as 0x1.8p+0.
    std::snprintf(one, sizeof one, "%s%a", i == 0 ? "" : ", ", values[i]);
    text += one;
  }
  return text + ")";
}

}  // namespace orvel::float_bits
