// The committed seed corpus: a few host sessions per module that reach
// every action of the grammar, from which the fuzzer mutates. make_seeds
// writes them to fuzz/corpus/<module>/; the seed_corpus test checks that the
// committed files are still what is written here.
#include <string>
#include <vector>

#include "fuzz/seed_writer.h"

namespace orvel::fuzz {

namespace {

using namespace grammar;
using Bytes = SeedWriter::Bytes;

// Every position of the object's table but Release, Clone and Execute,
// which the seeds exercise on their own, then Execute through the table.
void EveryPosition(SeedWriter& s, uint8_t object, int node) {
  // Positions 2, 4 and 11 are skipped here; position 0 gets kIdDataExchanger and position 3 the
  // value 2 as arguments, every other position none.
  for (uint8_t position = 0; position < kObjectPositions; ++position) {
    if (position == 2 || position == 4 || position == 11) continue;
    if (position == 0) {
      s.Position(object, position, {kIdDataExchanger});
    } else if (position == 3) {
      s.Position(object, position, {2});
    } else {
      s.Position(object, position);
    }
  }
  // Position 11 written by hand: the Position prefix, then 1, the node's two bytes and 0x11, where
  // Execute writes flag 1, node and 0x33.
  s.Emit({kObjectCall, object, 11, 0x5a, 1}).Emit(SeedWriter::Node(node)).Emit({0x11});
}

// Each block is one seed with its own SeedWriter, so node indices start afresh with that writer's
// first Add; the name becomes the seed's file name.
std::vector<Seed> PinmarkSeeds() {
  std::vector<Seed> seeds;
  {
    SeedWriter s;
    const int a = s.Add(), b = s.Add();
    s.Record(a, kPlacement, kShaped, {Bytes{2}, Quarter(10), Quarter(0), Quarter(0), Quarter(1)});
    s.Value(a, kPivot, 0, Quarter(1));
    s.ListSelf(a).ListSelf(b).ListNode(b, a);
    // Object 0 runs on a with its defaults; object 1 then gets option HLPA and runs on b.
    s.GetFactory(kIdPinmarkClass).Create().Execute(0, a);
    s.Create().Option(1, "HLPA").Execute(1, b);
    s.ReleaseFactory(0);
    seeds.push_back({"memorize_then_place", s.bytes()});
  }
  {
    SeedWriter s;
    const int n = s.Add();
    // Refusal kinds 0 to 2 once each, then a null entry and the node itself.
    for (uint8_t refusal = 0; refusal < 3; ++refusal) s.ListRefusing(n, refusal);
    s.ListNull(n).ListSelf(n);
    const int m = s.Add();
    s.ListNode(n, m);
    s.GetFactory(kIdPinmarkClass).Create().Option(0, "HLPA").Execute(0, n);
    // Reports 2 and then 1 for n's list, each followed by a run on n.
    s.ListReport(n, 2).Execute(0, n).ListReport(n, 1).Execute(0, n);
    seeds.push_back({"node_lists", s.bytes()});
  }
  {
    SeedWriter s;
    const int n = s.Add();
    s.Record(n, kPlacement, kSameValue, {Special(kNaN)});
    const int m = s.Add();
    s.Value(m, kPlacement, 12, Special(kZero));  // s = 0
    const int k = s.Add();
    // Element 1 of the axis scale and element 9 of the placement take extreme finite values.
    s.Value(k, kAxisScale, 1, Special(kSmallestDenormal));
    s.Value(k, kPlacement, 9, Special(kLargest));
    s.GetFactory(kIdPinmarkClass).Create();
    // The infinite pivot is set only once the object exists, just before the first run.
    s.Value(n, kPivot, 2, Special(kInfinity)).Execute(0, n);
    s.Option(0, "HLPA").Execute(0, m).Execute(0, k).Execute(0, n);
    seeds.push_back({"non_finite_place", s.bytes()});
  }
  {
    SeedWriter s;
    // RefuseNth(0, 1) writes 0, as the grammar counts from zero; each such policy is set just
    // before two of the same call.
    s.RefuseNth(0, 1).GetFactory(kIdPinmarkClass).GetFactory(kIdPinmarkClass);
    s.RefuseNth(0, 1).Create().Create().RefuseNth(0, 1).Position(1, 4).Position(1, 4);
    s.RefuseAll(0).GetFactory(kIdPinmarkClass).Create().AllowAll(0);
    seeds.push_back({"refused_memory", s.bytes()});
  }
  {
    SeedWriter s;
    const int n = s.Add();
    // Host 1's service slot 3 is refused before any call on it; Init(0) and Init(2) bind again
    // mid-session, and the lock is taken twice.
    s.GetFactory(kIdPinmarkClass).Create().RefuseService(1, 3);
    s.Position(0, 3, {1}).Create().Execute(1, n).Init(0).Position(0, 3, {1});
    s.Position(1, 2).Init(2).Position(0, 2).Lock(0, kLockWithOne).Lock(0, kLockWithOne);
    seeds.push_back({"second_host", s.bytes()});
  }
  {
    SeedWriter s;
    const int n = s.Add();
    // Beside plain requests these mix in IUnknown and extension interface ids and the other
    // module's class id, which DllGetClassObject judges before the interface.
    s.GetFactory(kIdPinmarkClass, kIdUnknown).GetFactory(kIdTwinflipClass).GetFactory(kIdPinmarkClass, kIdExtension);
    s.Create(0, kIdUnknown, true).Create(0, kIdExtension, true).Create(0, kIdSceneNode);
    EveryPosition(s, 0, n);
    s.Lock(0, 0).Emit({kCanUnloadNow});
    // Pointers missing where the contract has them.
    s.Emit({kGetClassObject, kNoId, kIdClassFactory}).Emit({kGetClassObject, kIdPinmarkClass, kNoOut});
    s.Emit({kFactoryCall, 0, kFactoryQuery, kNoId}).Create(0, kNoOut).Position(0, 0, {kNoOut});
    s.Emit({kObjectCall, 0, 12, 0xff});
    seeds.push_back({"every_position", s.bytes()});
  }
  return seeds;
}

std::vector<Seed> TwinflipSeeds() {
  std::vector<Seed> seeds;
  {
    SeedWriter s;
    const int top = s.Add();
    // The five branch bytes must number count − 1, or Add aborts.
    s.Add(top, kSmallTree, 6, kEndNull, {0, 0, 1, 1, 3});
    s.Record(top, kTransform, kShaped, {Bytes{9}, Quarter(1), Quarter(2), Quarter(3), Quarter(2)});
    s.Value(top, kPivot, 1, Quarter(0.5));
    // Byte 0 and then 2 at offset 4 of object 0's data, each paired with a different option.
    s.GetFactory(kIdTwinflipClass).Create().Option(0, "SXAY").Data(0, 4, 0).Execute(0, top);
    s.Option(0, "SXAZ").Data(0, 4, 2).Execute(0, top).Create();
    seeds.push_back({"small_tree", s.bytes()});
  }
  {
    SeedWriter s;
    const int top = s.Add();
    // 600 nodes: Add writes 599 as two bytes, 0x57 then 0x02.
    s.Add(top, kChain, 600);
    s.GetFactory(kIdTwinflipClass).Create().Execute(0, top);
    s.RefuseNth(0, 2).Execute(0, top).RefuseAfter(0, 1).Execute(0, top).AllowAll(0);
    seeds.push_back({"deep_chain", s.bytes()});
  }
  {
    SeedWriter s;
    const int top = s.Add(-1, kOneNode, 1, kEndSelf);
    // first is the fan's first node, so first + 2 is its third, which gets its own fan of three.
    const int first = s.Add(top, kFan, 8, kEndSelf);
    s.Add(first + 2, kFan, 3, kEndMixed);
    // FailDuplicate toggles one node's failure per action.
    s.FailDuplicate(first + 1).FailDuplicate(first + 4);
    s.GetFactory(kIdTwinflipClass).Create().Execute(0, top);
    s.FailDuplicatesAfter(5).Execute(0, top).FailDuplicate(top).Execute(0, top);
    seeds.push_back({"sibling_ends_and_failures", s.bytes()});
  }
  {
    SeedWriter s;
    const int top = s.Add();
    s.Record(top, kTransform, kEveryValue,
             {Special(kNaN), Special(kInfinity), Special(kNegativeInfinity), Special(kSmallestDenormal),
              Special(kLargest), Special(kZero), Special(kNegativeZero), RawFloat(static_cast<float>(1e-40)),
              Quarter(1), Quarter(1), Quarter(1), Quarter(1), Quarter(1)});
    s.Value(top, kAxisScale, 2, Special(kZero));
    s.GetFactory(kIdTwinflipClass).Create().Data(0, 4, 0);
    s.Option(0, "SXAX").Execute(0, top).Option(0, "SXAY").Execute(0, top);
    // XXXX is a code outside the three SXA codes used before it.
    s.Option(0, "SXAZ").Execute(0, top).Option(0, "XXXX").Execute(0, top);
    seeds.push_back({"non_finite_mirror", s.bytes()});
  }
  {
    SeedWriter s;
    const int n = s.Add();
    s.GetFactory(kIdTwinflipClass, kIdUnknown).GetFactory(kIdPinmarkClass).Create(0, kIdDataExchanger);
    s.Create(0, kIdUnknown, true).Create(0, kIdUnknown);
    EveryPosition(s, 0, n);
    s.Position(1, 3, {1}).Position(0, 4).ReleaseFactory(0).Position(1, 2);
    seeds.push_back({"every_position_second_host", s.bytes()});
  }
  return seeds;
}

}  // namespace

// Any name but twinflip gets the pinmark seeds.
std::vector<Seed> SeedsFor(const std::string& module) {
  return module == "twinflip" ? TwinflipSeeds() : PinmarkSeeds();
}

}  // namespace orvel::fuzz
