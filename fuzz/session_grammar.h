// The grammar in which fuzzer input spells a host session, in one place for
// the session that reads it (session.cpp, session_scene.cpp, session_input.cpp)
// and for the writer of the seed corpus (seed_writer.cpp). A selector byte is
// taken modulo the count of its choices, so every byte chooses something.
#pragma once

#include <cstdint>

namespace orvel::fuzz::grammar {

// The first byte of every action.
enum Action : uint8_t {
  kInitRDCom,       // host: 0 A, 1 B, 2 null
  kGetClassObject,  // class id, interface id
  kCanUnloadNow,
  kFactoryCall,          // factory, FactoryCall, its arguments
  kCreateInstance,       // factory, outer (bit 0), interface id
  kObjectCall,           // object, table position, unread byte, its arguments
  kObjectCallToo,        // the same, twice as likely
  kExecute,              // object, unread byte, node (0: none; else the node's U16), unread byte
  kWriteOption,          // object, OptionChoice, a U32 for kOptionAnyCode
  kWriteData,            // object, offset, byte
  kAddNodes,             // where (bit 0: top level; else a node's U16), Shape, SiblingEnds, count
  kSetNodeValue,         // node, Record + kRecordCount * element, float
  kSetNodeRecord,        // node, Record, RecordPattern, floats
  kEditNodeList,         // owner, ListEdit, argument, and a node for kListNode
  kSetDuplicateFailure,  // DuplicateFailure, then a node or a count
  kSetHostPolicy,        // host, HostPolicy, argument
  kActionCount
};

// The factory's table positions.
enum FactoryCall : uint8_t {
  kFactoryQuery,
  kFactoryAddRef,
  kFactoryRelease,
  kFactoryCreate,
  kFactoryLock,
  kFactoryCallCount
};
// LockServer's argument: below 0x80 unlocks, below 0xc0 locks with 1, above
// locks with the byte in the top 8 bits.
inline constexpr uint8_t kLockWithOne = 0x80;

inline constexpr uint8_t kObjectPositions = 15;

// The option codes, in this order, then any 32-bit code.
enum OptionChoice : uint8_t {
  kOptionMemorize,
  kOptionPlace,
  kOptionMirrorX,
  kOptionMirrorY,
  kOptionMirrorZ,
  kOptionZero,
  kOptionAnyCode,
  kOptionChoiceCount = 8
};

enum Shape : uint8_t { kOneNode, kChain, kFan, kSmallTree, kShapeCount };
// How GetNextSibling ends the new lists: null, the node itself, or both.
enum SiblingEnds : uint8_t { kEndNull, kEndSelf, kEndMixed, kSiblingEndsCount };
inline constexpr uint8_t kTopLevel = 1;

enum Record : uint8_t { kTransform, kPlacement, kFrameTransform, kPivot, kAxisScale, kBox, kRecordCount };
// kPlainRecord leaves the record plain (identity, zero or one); kSameValue
// sets every element to one float; kEveryValue reads one float per element;
// kShaped reads a turn, a translation and a scale for a transform, or one
// float given with alternating signs.
enum RecordPattern : uint8_t { kPlainRecord, kSameValue, kEveryValue, kShaped, kRecordPatternCount };

enum ListEdit : uint8_t { kListNode, kListSelf, kListRefusing, kListNull, kClearList, kListReport, kListEditCount };

enum DuplicateFailure : uint8_t { kToggleNodeFailure, kFailAfter, kNeverFail, kDuplicateFailureCount };
inline constexpr uint8_t kFailAfterLimit = 16;

enum HostPolicy : uint8_t { kRefuseNth, kRefuseAfter, kRefuseAll, kAllowAll, kRefuseService, kHostPolicyCount };
// kRefuseNth and kRefuseAfter count up to this many requests.
inline constexpr uint8_t kRequestWindow = 8;

// An id argument's selector: below kNearMissIds one of the known ids (by
// its index, session_input.h), below kAnyIds one of them with a byte
// changed, below kNoOut any 16 bytes; kNoOut the IUnknown id without an out
// pointer, kNoId no id at all.
inline constexpr uint8_t kNearMissIds = 0xc0;
inline constexpr uint8_t kAnyIds = 0xf0;
inline constexpr uint8_t kNoOut = 0xfe;
inline constexpr uint8_t kNoId = 0xff;

// A float's selector: below kSpecialFloats one of the values that break
// arithmetic (SessionInput::Float), below kRawFloat kQuarterZero + 4 v for a
// multiple v of a quarter, from kRawFloat on the four bytes that follow.
enum SpecialFloat : uint8_t {
  kZero,
  kNegativeZero,
  kOne,
  kMinusOne,
  kHalf,
  kTwo,
  kNaN,
  kNegativeNaN,
  kSignallingNaN,
  kInfinity,
  kNegativeInfinity,
  kLargest,
  kNegativeLargest,
  kSmallestNormal,
  kSmallestDenormal,
  kNegativeSmallestDenormal,
  kLargestDenormal,
  kLarge,
  kNegativeTiny,
  kNearlyLargest,
  kSpecialFloats
};
inline constexpr uint8_t kQuarterZero = 128;
inline constexpr uint8_t kRawFloat = 0xf0;

}  // namespace orvel::fuzz::grammar
