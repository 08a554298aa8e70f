/*
 * Encodes host sessions in the byte grammar the fuzzing sessions read: each SeedWriter method
 * appends one action's bytes to out_ and returns the writer, so actions chain in the order they
 * happen. Add alone also keeps a count of nodes, so later actions can name nodes by index.
 * Quarter, Special and RawFloat turn a float into its selector bytes, which Value and Record
 * append after their headers.
 */
#include "fuzz/seed_writer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace orvel::fuzz {

using namespace grammar;

std::vector<uint8_t> Quarter(double value) {
  // Quarters map to consecutive selectors from kQuarterZero: 0.5 gives kQuarterZero + 2, and 0.125
  // gives + 1, as lround rounds halves away from zero. A result outside kSpecialFloats up to
  // kRawFloat aborts.
  const long selector = kQuarterZero + std::lround(value * 4);
  if (selector < kSpecialFloats || selector >= kRawFloat) std::abort();
  return {static_cast<uint8_t>(selector)};
}

std::vector<uint8_t> Special(SpecialFloat value) { return {value}; }

std::vector<uint8_t> RawFloat(float value) {
  // The float's four bytes, in this machine's byte order, follow the kRawFloat selector.
  uint8_t bits[4];
  std::memcpy(bits, &value, 4);
  return {kRawFloat, bits[0], bits[1], bits[2], bits[3]};
}

SeedWriter::Bytes SeedWriter::Node(int node) {
  // Low byte first; node 599 gives 0x57, 0x02, and any bits above the lowest 16 are dropped.
  return {static_cast<uint8_t>(node & 0xff), static_cast<uint8_t>(node >> 8 & 0xff)};
}

SeedWriter& SeedWriter::Emit(std::initializer_list<uint8_t> bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  return *this;
}

SeedWriter& SeedWriter::Emit(const Bytes& bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  return *this;
}

SeedWriter& SeedWriter::Init(uint8_t host) { return Emit({kInitRDCom, host}); }

SeedWriter& SeedWriter::GetFactory(uint8_t classId, uint8_t iid) { return Emit({kGetClassObject, classId, iid}); }

SeedWriter& SeedWriter::Create(uint8_t factory, uint8_t iid, bool outer) {
  // The outer flag comes before the interface id.
  return Emit({kCreateInstance, factory, static_cast<uint8_t>(outer ? 1 : 0), iid});
}

SeedWriter& SeedWriter::Lock(uint8_t factory, uint8_t value) {
  return Emit({kFactoryCall, factory, kFactoryLock, value});
}

SeedWriter& SeedWriter::ReleaseFactory(uint8_t factory) { return Emit({kFactoryCall, factory, kFactoryRelease}); }

SeedWriter& SeedWriter::Position(uint8_t object, uint8_t position, std::initializer_list<uint8_t> arguments) {
  // 0x5a follows every position, ahead of the arguments.
  Emit({kObjectCall, object, position, 0x5a});
  return Emit(arguments);
}

SeedWriter& SeedWriter::Execute(uint8_t object, int node) {
  // A negative node writes flag 0 and no node bytes.
  if (node < 0) return Emit({kExecute, object, 0, 0x33});
  Emit({kExecute, object, 1});
  Emit(Node(node));
  return Emit({0x33});
}

SeedWriter& SeedWriter::Option(uint8_t object, const char (&code)[5]) {
  Emit({kWriteOption, object, kOptionAnyCode});
  // The four characters only; the literal's terminator is not written.
  return Emit({static_cast<uint8_t>(code[0]), static_cast<uint8_t>(code[1]), static_cast<uint8_t>(code[2]),
               static_cast<uint8_t>(code[3])});
}

SeedWriter& SeedWriter::Data(uint8_t object, uint8_t offset, uint8_t value) {
  return Emit({kWriteData, object, offset, value});
}

int SeedWriter::Add(int parent, Shape shape, int count, SiblingEnds ends, std::initializer_list<uint8_t> branches) {
  Emit({kAddNodes, static_cast<uint8_t>(parent < 0 ? kTopLevel : 0)});
  if (parent >= 0) Emit(Node(parent));
  Emit({shape, ends});
  // A chain writes count − 1 in two bytes, a fan or small tree in one, so those wrap past 256
  // nodes.
  if (shape == kChain) Emit(Node(count - 1));
  if (shape == kFan || shape == kSmallTree) Emit({static_cast<uint8_t>(count - 1)});
  if (shape == kSmallTree) {
    if (branches.size() != static_cast<std::size_t>(count - 1)) std::abort();
    Emit(branches);
  }
  // Returns the index of the first node added; the rest follow it consecutively.
  const int first = nodes_;
  nodes_ += count;
  return first;
}

SeedWriter& SeedWriter::Value(int node, grammar::Record record, int element, const Bytes& value) {
  Emit({kSetNodeValue});
  Emit(Node(node));
  // Record and element share one byte as record + kRecordCount × element.
  Emit({static_cast<uint8_t>(record + kRecordCount * element)});
  return Emit(value);
}

SeedWriter& SeedWriter::Record(int node, grammar::Record record, RecordPattern pattern,
                               std::initializer_list<Bytes> values) {
  Emit({kSetNodeRecord});
  Emit(Node(node));
  Emit({record, pattern});
  // Values go back to back, with no count written.
  for (const Bytes& value : values) Emit(value);
  return *this;
}

SeedWriter& SeedWriter::EditList(int owner, ListEdit edit, uint8_t argument) {
  Emit({kEditNodeList});
  Emit(Node(owner));
  return Emit({edit, argument});
}

SeedWriter& SeedWriter::ListNode(int owner, int listed) { return EditList(owner, kListNode, 0).Emit(Node(listed)); }

SeedWriter& SeedWriter::ListSelf(int owner) { return EditList(owner, kListSelf, 0); }

SeedWriter& SeedWriter::ListRefusing(int owner, uint8_t refusal) { return EditList(owner, kListRefusing, refusal); }

SeedWriter& SeedWriter::ListNull(int owner) { return EditList(owner, kListNull, 0); }

SeedWriter& SeedWriter::ListReport(int owner, uint8_t report) { return EditList(owner, kListReport, report); }

SeedWriter& SeedWriter::FailDuplicate(int node) {
  Emit({kSetDuplicateFailure, kToggleNodeFailure});
  return Emit(Node(node));
}

SeedWriter& SeedWriter::FailDuplicatesAfter(uint8_t n) { return Emit({kSetDuplicateFailure, kFailAfter, n}); }

SeedWriter& SeedWriter::RefuseNth(uint8_t host, uint8_t k) {
  // k counts from 1 here and is written less one, so 0 wraps to 255.
  return Emit({kSetHostPolicy, host, kRefuseNth, static_cast<uint8_t>(k - 1)});
}

SeedWriter& SeedWriter::RefuseAfter(uint8_t host, uint8_t granted) {
  return Emit({kSetHostPolicy, host, kRefuseAfter, granted});
}

SeedWriter& SeedWriter::RefuseAll(uint8_t host) { return Emit({kSetHostPolicy, host, kRefuseAll, 0}); }

SeedWriter& SeedWriter::AllowAll(uint8_t host) { return Emit({kSetHostPolicy, host, kAllowAll, 0}); }

SeedWriter& SeedWriter::RefuseService(uint8_t host, uint8_t slot) {
  return Emit({kSetHostPolicy, host, kRefuseService, slot});
}

}  // namespace orvel::fuzz
