/*
 * Drives each sweep run. RunOnce builds a SweepRun, which loads the module and arms the allocator
 * to refuse the given request. It then runs the scenario and checks the refusal count and the
 * session's end faults. The SweepRun methods wrap the three allocating calls and judge each answer
 * by whether RefusedDuring saw a refusal. They keep liveObjects_ and locks_ so that every change
 * can be held against CanUnloadNow. SweepAllocations runs once with refuse 0 to count requests,
 * then reruns once for each k.
 */
#include "tests/alloc_sweep/allocation_sweep.h"

#include <string>

namespace orvel::sweep_test {

namespace {

using host::kUntouched;

// A refuse of 0 grants every request; only the counting run passes a non-null `requests`, which
// gets the allocator's total.
void RunOnce(ModuleKind module, uint64_t refuse, const Scenario& scenario, uint64_t* requests) {
  SweepRun run(module, refuse);
  ASSERT_TRUE(run.loaded());
  scenario(run);
  if (requests != nullptr) *requests = run.services().allocator().requests();
  if (refuse != 0) {
    // A nonzero `refuse` must be hit exactly once; zero refusals means this run stopped before
    // making that many requests.
    EXPECT_EQ(run.services().allocator().refusals(), 1u) << "request " << refuse << " was never made";
  }
  for (const std::string& fault : run.session().EndFaults(&run.scene())) ADD_FAILURE() << fault;
}

}  // namespace

SweepRun::SweepRun(ModuleKind module, uint64_t refuse) : session_(module, services_) {
  std::string error;
  // On a failed load the refusal is never armed; RunOnce's ASSERT_TRUE on loaded() then ends the
  // run before the scenario.
  if (!session_.Load(&error)) {
    ADD_FAILURE() << error;
    return;
  }
  if (refuse != 0) services_.allocator().RefuseNth(refuse);
}

SweepRun::~SweepRun() = default;

// Tells only whether some refusal fell inside `call`, by comparing the refusal count before and
// after, not which request it was.
bool SweepRun::RefusedDuring(const std::function<void()>& call) {
  const uint64_t before = services_.allocator().refusals();
  call();
  return services_.allocator().refusals() != before;
}

IClassFactory* SweepRun::GetFactory() {
  // Preset to kUntouched rather than null, so a refused call that never writes `out` fails the
  // null check.
  void* out = kUntouched;
  HRESULT result = hr::kFail;
  const bool refused = RefusedDuring(
      [&] { result = library().GetClassObject(&session_.facts().classId, &host::kIdClassFactory, &out); });
  if (refused) {
    EXPECT_EQ(result, hr::kOutOfMemory) << "DllGetClassObject without memory";
    EXPECT_EQ(out, nullptr) << "DllGetClassObject without memory stores null";
    return nullptr;
  }
  EXPECT_EQ(result, hr::kOk);
  EXPECT_NE(out, nullptr);
  return result == hr::kOk ? static_cast<IClassFactory*>(out) : nullptr;
}

I3DExSceneOperation8* SweepRun::Create(IClassFactory* factory, const GUID& iid) {
  void* out = kUntouched;
  HRESULT result = hr::kFail;
  const bool refused = RefusedDuring([&] { result = factory->CreateInstance(nullptr, &iid, &out); });
  if (refused) {
    EXPECT_EQ(result, hr::kOutOfMemory) << "CreateInstance without memory";
    EXPECT_EQ(out, nullptr) << "CreateInstance without memory stores null";
    ExpectUnloadAnswer();
    return nullptr;
  }
  EXPECT_EQ(result, hr::kOk);
  if (result != hr::kOk || out == nullptr) return nullptr;
  // Counted only for a successful, non-null creation, so ExpectUnloadAnswer expects S_FALSE while
  // it lives.
  ++liveObjects_;
  ExpectUnloadAnswer();
  return static_cast<I3DExSceneOperation8*>(out);
}

I3DExSceneOperation8* SweepRun::Clone(I3DExSceneOperation8* object) {
  I3DExtension* copy = nullptr;
  const bool refused = RefusedDuring([&] { copy = object->Clone(); });
  if (refused) {
    EXPECT_EQ(copy, nullptr) << "Clone without memory answers null";
    ExpectUnloadAnswer();
    return nullptr;
  }
  EXPECT_NE(copy, nullptr);
  if (copy == nullptr) return nullptr;
  ++liveObjects_;
  ExpectUnloadAnswer();
  return static_cast<I3DExSceneOperation8*>(copy);
}

void SweepRun::ExpectUnloadAnswer() const {
  // S_OK is expected only when both counts are zero; for example, one live object with no locks
  // expects S_FALSE.
  EXPECT_EQ(library().CanUnloadNow(), liveObjects_ == 0 && locks_ == 0 ? hr::kOk : hr::kFalse)
      << liveObjects_ << " extension objects alive, lock balance " << locks_;
}

void SweepRun::LockServer(IClassFactory* factory, bool lock) {
  EXPECT_EQ(factory->LockServer(lock ? 1 : 0), hr::kOk);
  locks_ += lock ? 1 : -1;
  ExpectUnloadAnswer();
}

void SweepRun::Released(I3DExSceneOperation8* object) {
  EXPECT_EQ(object->Release(), 0u);
  --liveObjects_;
  ExpectUnloadAnswer();
}

void SweepRun::SetOption(I3DExSceneOperation8* object, OptionCode code, uint8_t keepTranslation) const {
  host::WriteSettings(module(), object, {code, keepTranslation});
}

uint64_t SweepAllocations(ModuleKind module, const Scenario& scenario) {
  uint64_t count = 0;
  {
    SCOPED_TRACE(std::string(host::Facts(module).className) + ", every request granted");
    RunOnce(module, 0, scenario, &count);
  }
  // With a counting run of 3 requests, this reruns with request 1, then 2, then 3 refused.
  for (uint64_t k = 1; k <= count; ++k) {
    SCOPED_TRACE(std::string(host::Facts(module).className) + ", request " + std::to_string(k) + " of " +
                 std::to_string(count) + " refused");
    RunOnce(module, k, scenario, nullptr);
  }
  return count;
}

}  // namespace orvel::sweep_test
