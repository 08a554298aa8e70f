/*
 * Turns fuzzer bytes into the values a session reads: bytes, little-endian 16- and 32-bit words,
 * floats, and interface ids that are known, nearly known, arbitrary or absent. Reading past the
 * end yields zeros and parks the position one beyond the size, so an exhausted input reads as
 * endless zeros.
 */
#include "fuzz/session_input.h"

#include <bit>
#include <cstring>
#include <limits>

#include "fuzz/session_grammar.h"
#include "host/module_contract.h"

namespace orvel::fuzz {

namespace {

// The host's own ids, not the modules' word for them.
constexpr GUID kIds[kKnownIdCount] = {
    host::kIdUnknown,        host::kIdClassFactory,   host::kIdExtension,      host::kIdDataExchanger,
    host::kIdSceneOperation, host::kIdSceneNode,      host::kIdHostService[0], host::kIdHostService[1],
    host::kIdHostService[2], host::kIdHostService[3], host::kIdHostService[4], host::kPinmarkClassId,
    host::kTwinflipClassId,
};

// Only called for selectors below kSpecialFloats, so the default case serves kNearlyLargest.
float SpecialFloat(uint8_t index) {
  using limits = std::numeric_limits<float>;
  using namespace grammar;
  switch (index) {
    case kZero: return 0.0f;
    case kNegativeZero: return -0.0f;
    case kOne: return 1.0f;
    case kMinusOne: return -1.0f;
    case kHalf: return 0.5f;
    case kTwo: return 2.0f;
    case kNaN: return limits::quiet_NaN();
    case kNegativeNaN: return -limits::quiet_NaN();
    case kSignallingNaN: return std::bit_cast<float>(0x7fa00000u);
    case kInfinity: return limits::infinity();
    case kNegativeInfinity: return -limits::infinity();
    case kLargest: return limits::max();
    case kNegativeLargest: return -limits::max();
    case kSmallestNormal: return limits::min();
    case kSmallestDenormal: return limits::denorm_min();
    case kNegativeSmallestDenormal: return -limits::denorm_min();
    case kLargestDenormal: return std::bit_cast<float>(0x007fffffu);
    case kLarge: return 1e30f;
    case kNegativeTiny: return -1e-30f;
    default: return 3.0e38f;
  }
}

}  // namespace

const GUID& KnownId(int index) { return kIds[index]; }

// Once past the end the position stays at size_ + 1 however often it is read.
uint8_t SessionInput::Byte() {
  if (at_ >= size_) {
    at_ = size_ + 1;
    return 0;
  }
  return data_[at_++];
}

// Low byte first: the bytes 0x34, 0x12 give 0x1234, and U32 builds on U16 the same way.
uint16_t SessionInput::U16() {
  const uint16_t low = Byte();
  return static_cast<uint16_t>(low | Byte() << 8);
}

uint32_t SessionInput::U32() {
  const uint32_t low = U16();
  return low | static_cast<uint32_t>(U16()) << 16;
}

float SessionInput::Float() {
  const uint8_t selector = Byte();
  if (selector < grammar::kSpecialFloats) return SpecialFloat(selector);
  // Selectors 20 to 239 give (selector - 128) / 4: 128 is 0, 132 is 1.0, 20 is -27.0 and 239 is
  // 27.75.
  if (selector < grammar::kRawFloat) {
    return static_cast<float>(static_cast<int>(selector) - grammar::kQuarterZero) * 0.25f;
  }
  return std::bit_cast<float>(U32());
}

SessionInput::IdArgument SessionInput::Id() {
  const uint8_t selector = Byte();
  IdArgument argument{{}, true, true};
  if (selector < grammar::kNearMissIds) {
    // The selector taken modulo the known-id count picks the id, so many selectors share one id.
    argument.id = kIds[selector % kKnownIdCount];
  } else if (selector < grammar::kAnyIds) {
    // A near miss: the ids are compared as whole 16-byte values.
    argument.id = kIds[selector % kKnownIdCount];
    uint8_t bytes[16];
    std::memcpy(bytes, &argument.id, 16);
    const uint8_t position = Byte() % 16;
    // OR with 1 keeps the XOR mask nonzero, so the chosen byte always changes and a near miss
    // never equals its known id.
    bytes[position] = static_cast<uint8_t>(bytes[position] ^ (Byte() | 1));
    std::memcpy(&argument.id, bytes, 16);
  } else if (selector < grammar::kNoOut) {
    uint8_t bytes[16];
    for (uint8_t& byte : bytes) byte = Byte();
    std::memcpy(&argument.id, bytes, 16);
  } else if (selector == grammar::kNoOut) {
    argument.id = kIds[kIdUnknown];
    argument.outGiven = false;
  } else {
    argument.idGiven = false;
  }
  return argument;
}

}  // namespace orvel::fuzz
