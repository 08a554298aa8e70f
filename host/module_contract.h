// What the host knows of the two modules, written once for every program
// that plays the host: the test suites, orvel-scene, the benchmarks and the
// fuzz harness.
//
// The ids are written in their registry form and parsed here, not taken from
// the frame's headers, so that a wrongly split id literal in a module shows
// up as a refused id instead of agreeing with itself.
//
// OperationData is reached as the host reaches it: bytes at fixed offsets
// of the block GetOperationData hands out, never through the modules' types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/extension_interfaces.h"

namespace orvel::host {

namespace registry {
constexpr uint32_t Hex(const char* text, int from, int digits) {
  uint32_t value = 0;
  for (int i = from; i < from + digits; ++i) {
    const char c = text[i];
    const uint32_t digit = c >= '0' && c <= '9'   ? static_cast<uint32_t>(c - '0')
                           : c >= 'A' && c <= 'F' ? static_cast<uint32_t>(c - 'A' + 10)
                                                  : static_cast<uint32_t>(c - 'a' + 10);
    value = value << 4 | digit;
  }
  return value;
}
}  // namespace registry

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" as the 16 bytes the host passes.
constexpr GUID RegistryId(const char (&text)[39]) {
  GUID id{registry::Hex(text, 1, 8), static_cast<uint16_t>(registry::Hex(text, 10, 4)),
          static_cast<uint16_t>(registry::Hex(text, 15, 4)), {}};
  id.data4[0] = static_cast<uint8_t>(registry::Hex(text, 20, 2));
  id.data4[1] = static_cast<uint8_t>(registry::Hex(text, 22, 2));
  for (int i = 0; i < 6; ++i) id.data4[2 + i] = static_cast<uint8_t>(registry::Hex(text, 25 + 2 * i, 2));
  return id;
}

// The registry form of `id`, for messages.
std::string IdText(const GUID& id);

inline constexpr GUID kIdUnknown = RegistryId("{00000000-0000-0000-C000-000000000046}");
inline constexpr GUID kIdClassFactory = RegistryId("{00000001-0000-0000-C000-000000000046}");
// The extension interface the factory creates objects for.
inline constexpr GUID kIdExtension = RegistryId("{1705BF20-0AD8-11CF-A4F7-0000E202D5A5}");
inline constexpr GUID kIdDataExchanger = RegistryId("{B295B680-3A02-101C-885F-04021C007002}");
inline constexpr GUID kIdSceneOperation = RegistryId("{B0210D00-3A02-101C-885F-04021C007002}");
inline constexpr GUID kIdSceneNode = RegistryId("{D68FEB00-3A02-101C-885F-04021C007002}");
// What a binding asks of HostServices, in the order it must ask.
inline constexpr GUID kIdHostService[5] = {
    RegistryId("{F3CA8A60-3F55-11D1-A09F-00AA00D37E0B}"), RegistryId("{5C9601AB-7CC3-101C-885F-04021C007002}"),
    RegistryId("{5C9601AA-7CC3-101C-885F-04021C007002}"), RegistryId("{4926F780-BA0F-11CF-9909-00400522BFCC}"),
    RegistryId("{900B69F1-701B-11D0-B2B5-00AA004B60E7}"),
};
inline constexpr GUID kPinmarkClassId = RegistryId("{5ED17F01-8588-11D2-B7A5-F35813A8BA80}");
inline constexpr GUID kTwinflipClassId = RegistryId("{EB214160-833B-11D2-B092-0000F43AF527}");

// The host compares result codes by value; the names are the frame's.
static_assert(hr::kOk == 0 && hr::kFalse == 1);
static_assert(hr::kNotImplemented == static_cast<HRESULT>(0x80004001u));
static_assert(hr::kNoInterface == static_cast<HRESULT>(0x80004002u));
static_assert(hr::kPointer == static_cast<HRESULT>(0x80004003u));
static_assert(hr::kFail == static_cast<HRESULT>(0x80004005u));
static_assert(hr::kOutOfMemory == static_cast<HRESULT>(0x8007000Eu));

// "0x8007000E", for messages.
std::string ResultText(HRESULT result);

// Pre-filled into out pointers, so that "left as the caller set it" and
// "set to null" are told apart.
inline void* const kUntouched = reinterpret_cast<void*>(uintptr_t{0xdeadbeef});

// The option codes of the two operations.
inline constexpr OptionCode kMemorize = FourCharCode("HMEM");
inline constexpr OptionCode kPlace = FourCharCode("HLPA");
inline constexpr OptionCode kMirrorX = FourCharCode("SXAX");
inline constexpr OptionCode kMirrorY = FourCharCode("SXAY");
inline constexpr OptionCode kMirrorZ = FourCharCode("SXAZ");

// OperationData: the OptionCode in 4 bytes at offset 0; in the mirror only,
// the KeepTranslation byte at offset 4.
inline constexpr std::size_t kOptionCodeOffset = 0;
inline constexpr std::size_t kKeepTranslationOffset = 4;

// The largest block of the two: the mirror's.
inline constexpr std::size_t kOperationDataMaxBytes = 5;

OptionCode ReadOptionCode(I3DExSceneOperation8* object);
void WriteOptionCode(I3DExSceneOperation8* object, OptionCode code);
uint8_t ReadKeepTranslation(I3DExSceneOperation8* object);
void WriteKeepTranslation(I3DExSceneOperation8* object, uint8_t keep);
// The same on the bytes of a block, the object's own or a copy of them.
OptionCode OptionCodeIn(const uint8_t* block);
void SetOptionCodeIn(uint8_t* block, OptionCode code);

// One of the two modules.
enum class ModuleKind : uint8_t { kPinmark, kTwinflip };
inline constexpr ModuleKind kModuleKinds[] = {ModuleKind::kPinmark, ModuleKind::kTwinflip};
constexpr ModuleKind OtherModule(ModuleKind kind) {
  return kind == ModuleKind::kPinmark ? ModuleKind::kTwinflip : ModuleKind::kPinmark;
}

// The settings in an object's OperationData; `keepTranslation` is read and
// written in the mirror only, and is 0 otherwise.
struct Settings {
  OptionCode code;
  uint8_t keepTranslation;
  bool operator==(const Settings&) const = default;
};
Settings ReadSettings(ModuleKind kind, I3DExSceneOperation8* object);
void WriteSettings(ModuleKind kind, I3DExSceneOperation8* object, const Settings& settings);

struct ModuleFacts {
  const char* word;       // "pinmark", as commands and file names spell it
  const char* className;  // "Pinmark"
  GUID classId;
  // What a new object holds in a freshly loaded module.
  Settings loadDefaults;
  // The bytes of OperationData the host may write.
  std::size_t dataBytes;
  // The built module file: ORVEL_PINMARK_MODULE or ORVEL_TWINFLIP_MODULE
  // when set, else the file built beside the program.
  std::string (*path)();
};
const ModuleFacts& Facts(ModuleKind kind);

}  // namespace orvel::host
