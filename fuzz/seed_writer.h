// Spells host sessions in the grammar of session_grammar.h, for the seed
// corpus: one method a host action, with the arguments a person would name.
// Nodes are numbered from 0 in order of creation, as the session picks them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "fuzz/session_grammar.h"
#include "fuzz/session_input.h"

namespace orvel::fuzz {

// One float argument, as its selector bytes.
std::vector<uint8_t> Quarter(double value);  // a multiple of a quarter, -27 to 27.75
std::vector<uint8_t> Special(grammar::SpecialFloat value);
std::vector<uint8_t> RawFloat(float value);

class SeedWriter {
 public:
  using Bytes = std::vector<uint8_t>;

  const Bytes& bytes() const { return out_; }

  SeedWriter& Emit(std::initializer_list<uint8_t> bytes);
  SeedWriter& Emit(const Bytes& bytes);

  SeedWriter& Init(uint8_t host);  // 0 A, 1 B, 2 null
  SeedWriter& GetFactory(uint8_t classId, uint8_t iid = kIdClassFactory);
  SeedWriter& Create(uint8_t factory = 0, uint8_t iid = kIdExtension, bool outer = false);
  SeedWriter& Lock(uint8_t factory, uint8_t value);  // below kLockWithOne unlocks
  SeedWriter& ReleaseFactory(uint8_t factory);
  SeedWriter& Position(uint8_t object, uint8_t position, std::initializer_list<uint8_t> arguments = {});
  SeedWriter& Execute(uint8_t object, int node);  // node -1: none
  SeedWriter& Option(uint8_t object, const char (&code)[5]);
  SeedWriter& Data(uint8_t object, uint8_t offset, uint8_t value);
  // A new node or group of them: the first one's number. Without a parent
  // they go to the top level; `branches` place each node of a small tree
  // after the first under one made before it.
  int Add(int parent = -1, grammar::Shape shape = grammar::kOneNode, int count = 1,
          grammar::SiblingEnds ends = grammar::kEndNull, std::initializer_list<uint8_t> branches = {});
  SeedWriter& Value(int node, grammar::Record record, int element, const Bytes& value);
  SeedWriter& Record(int node, grammar::Record record, grammar::RecordPattern pattern,
                     std::initializer_list<Bytes> values);
  SeedWriter& ListNode(int owner, int listed);
  SeedWriter& ListSelf(int owner);
  SeedWriter& ListRefusing(int owner, uint8_t refusal);
  SeedWriter& ListNull(int owner);
  SeedWriter& ListReport(int owner, uint8_t report);  // 0 entries, 1 unwritten, 2 negative
  SeedWriter& FailDuplicate(int node);
  SeedWriter& FailDuplicatesAfter(uint8_t n);
  SeedWriter& RefuseNth(uint8_t host, uint8_t k);  // the k-th request from now, 1 to kRequestWindow
  SeedWriter& RefuseAfter(uint8_t host, uint8_t granted);
  SeedWriter& RefuseAll(uint8_t host);
  SeedWriter& AllowAll(uint8_t host);
  SeedWriter& RefuseService(uint8_t host, uint8_t slot);

  // The node's number as the session reads it.
  static Bytes Node(int node);

 private:
  SeedWriter& EditList(int owner, grammar::ListEdit edit, uint8_t argument);

  Bytes out_;
  int nodes_ = 0;
};

struct Seed {
  std::string name;
  std::vector<uint8_t> bytes;
};
// The committed seed corpus of each module, by the word the module is known
// by ("pinmark", "twinflip").
std::vector<Seed> SeedsFor(const std::string& module);

}  // namespace orvel::fuzz
