/*
 * Reads and writes an extension object's OperationData as raw bytes at fixed offsets, formats ids
 * and result codes as text for messages, and maps each ModuleKind to its ModuleFacts row.
 * ReadSettings and WriteSettings are built on the byte accessors and touch the KeepTranslation
 * byte only for twinflip.
 */
#include "host/module_contract.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "host/module_library.h"

namespace orvel::host {

namespace {

// Every object accessor below goes through this block, so it must hold at least the bytes that the
// accessor touches.
uint8_t* DataOf(I3DExSceneOperation8* object) { return static_cast<uint8_t*>(object->GetOperationData()); }

// Facts indexes this array by the enum value, so the rows must stay in ModuleKind order: kPinmark
// 0, kTwinflip 1.
const ModuleFacts kFacts[] = {
    {"pinmark", "Pinmark", kPinmarkClassId, {kMemorize, 0}, 4, PinmarkModulePath},
    {"twinflip", "Twinflip", kTwinflipClassId, {kMirrorX, 1}, 5, TwinflipModulePath},
};

}  // namespace

std::string IdText(const GUID& id) {
  // The registry form is 38 characters, 1+8+1+4+1+4+1+4+1+12+1, plus the terminator, so it fits in
  // 40.
  char text[40];
  std::snprintf(text, sizeof text, "{%08" PRIX32 "-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.data1,
                static_cast<unsigned>(id.data2), static_cast<unsigned>(id.data3), id.data4[0], id.data4[1], id.data4[2],
                id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
  return text;
}

std::string ResultText(HRESULT result) {
  char text[16];
  // The text is "0x" and eight hex digits, 10 characters plus the terminator.
  std::snprintf(text, sizeof text, "0x%08" PRIX32, static_cast<uint32_t>(result));
  return text;
}

OptionCode OptionCodeIn(const uint8_t* block) {
  OptionCode code;
  // memcpy reads the code at any alignment of the block, with no cast to an OptionCode pointer.
  std::memcpy(&code, block + kOptionCodeOffset, sizeof code);
  return code;
}

void SetOptionCodeIn(uint8_t* block, OptionCode code) { std::memcpy(block + kOptionCodeOffset, &code, sizeof code); }

OptionCode ReadOptionCode(I3DExSceneOperation8* object) { return OptionCodeIn(DataOf(object)); }
void WriteOptionCode(I3DExSceneOperation8* object, OptionCode code) { SetOptionCodeIn(DataOf(object), code); }

uint8_t ReadKeepTranslation(I3DExSceneOperation8* object) { return DataOf(object)[kKeepTranslationOffset]; }

void WriteKeepTranslation(I3DExSceneOperation8* object, uint8_t keep) { DataOf(object)[kKeepTranslationOffset] = keep; }

Settings ReadSettings(ModuleKind kind, I3DExSceneOperation8* object) {
  // For pinmark, byte 4 is never read and the field stays 0, so pinmark Settings compare equal by
  // code alone.
  return {ReadOptionCode(object), kind == ModuleKind::kTwinflip ? ReadKeepTranslation(object) : uint8_t{0}};
}

void WriteSettings(ModuleKind kind, I3DExSceneOperation8* object, const Settings& settings) {
  WriteOptionCode(object, settings.code);
  // Pinmark's block holds only the 4 code bytes (dataBytes 4), so byte 4 is written for twinflip
  // alone.
  if (kind == ModuleKind::kTwinflip) WriteKeepTranslation(object, settings.keepTranslation);
}

// There is no range check, so `kind` must be one of the two enumerators.
const ModuleFacts& Facts(ModuleKind kind) { return kFacts[static_cast<int>(kind)]; }

}  // namespace orvel::host
