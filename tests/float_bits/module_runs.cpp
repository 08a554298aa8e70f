#include "tests/float_bits/module_runs.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace orvel::float_bits {

namespace {

// {5ED17F01-8588-11D2-B7A5-F35813A8BA80} and {EB214160-833B-11D2-B092-0000F43AF527}.
constexpr GUID kPinmarkClassId = {0x5ED17F01, 0x8588, 0x11D2, {0xB7, 0xA5, 0xF3, 0x58, 0x13, 0xA8, 0xBA, 0x80}};
constexpr GUID kTwinflipClassId = {0xEB214160, 0x833B, 0x11D2, {0xB0, 0x92, 0x00, 0x00, 0xF4, 0x3A, 0xF5, 0x27}};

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

bool ModuleRuns::Load(std::string* error) {
  pinmark_ = host::ModuleLibrary::Open(host::PinmarkModulePath(), error);
  if (pinmark_ == nullptr) return false;
  twinflip_ = host::ModuleLibrary::Open(host::TwinflipModulePath(), error);
  if (twinflip_ == nullptr) return false;
  pinmark_->InitRDCom(&services_);
  twinflip_->InitRDCom(&services_);
  return true;
}

bool ModuleRuns::Pinmark(OptionCode option, SceneNode* node) {
  return Run(*pinmark_, kPinmarkClassId, option, nullptr, node);
}

bool ModuleRuns::Twinflip(OptionCode option, uint8_t keepTranslation, SceneNode* node) {
  return Run(*twinflip_, kTwinflipClassId, option, &keepTranslation, node);
}

bool ModuleRuns::Run(host::ModuleLibrary& library, const GUID& classId, OptionCode option, const uint8_t* keep,
                     SceneNode* node) {
  IClassFactory* factory = nullptr;
  library.GetClassObject(&classId, &kIidClassFactory, reinterpret_cast<void**>(&factory));
  if (factory == nullptr) return false;
  void* created = nullptr;
  factory->CreateInstance(nullptr, &kIidExtension, &created);
  factory->Release();
  if (created == nullptr) return false;
  auto* operation = static_cast<I3DExSceneOperation8*>(created);
  auto* data = static_cast<uint8_t*>(operation->GetOperationData());
  std::memcpy(data, &option, sizeof option);
  if (keep != nullptr) data[4] = *keep;
  if (aroundExecute) aroundExecute(true);
  const bool result = operation->Execute(kIgnored, node, kIgnored, kIgnored, kIgnored);
  if (aroundExecute) aroundExecute(false);
  operation->Release();
  return result;
}

std::vector<std::string> ModuleRuns::Finish() {
  std::vector<std::string> faults = services_.faults();
  for (const auto* library : {pinmark_.get(), twinflip_.get()}) {
    if (library != nullptr && library->CanUnloadNow() != hr::kOk) faults.push_back(library->path() + " stays busy");
  }
  if (services_.allocator().liveBlocks() != 0) faults.push_back(services_.allocator().LeakReport());
  pinmark_.reset();
  twinflip_.reset();
  return faults;
}

std::vector<uint32_t> WrittenFloats(const host::CallLog& log) {
  std::vector<uint32_t> bits;
  for (const host::Call& call : log.calls()) {
    switch (call.method) {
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
    std::snprintf(one, sizeof one, "%s%a", i == 0 ? "" : ", ", values[i]);
    text += one;
  }
  return text + ")";
}

uint32_t BitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float FloatOfBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace orvel::float_bits
