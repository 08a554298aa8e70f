// What the host sees in order, where the recording host counts only: a
// binding asks for the five interfaces before it asks for the host value,
// and a factory asked for no interface at all answers E_NOINTERFACE.
#include <string>
#include <vector>

#include "tests/frame/module_fixture.h"

namespace orvel::frame_test {
namespace {

// A HostServices that writes down each call a binding makes, in order, and
// hands out nothing: every interface is refused, no memory is given.
class OrderHost final : public HostServices {
 public:
  HRESULT ORVEL_STDCALL QueryInterface(const GUID* iid, void** out) override {
    calls.push_back(iid == nullptr ? "QueryInterface(null)" : "QueryInterface(" + ::testing::PrintToString(*iid) + ")");
    if (out != nullptr) *out = nullptr;
    return hr::kNoInterface;
  }
  uint32_t ORVEL_STDCALL AddRef() override { return Record("AddRef", 1); }
  uint32_t ORVEL_STDCALL Release() override { return Record("Release", 1); }
  HRESULT ORVEL_STDCALL HostSlot03() override { return Record("slot 3", hr::kFail); }
  HRESULT ORVEL_STDCALL HostSlot04() override { return Record("slot 4", hr::kFail); }
  HRESULT ORVEL_STDCALL HostSlot05() override { return Record("slot 5", hr::kFail); }
  HRESULT ORVEL_STDCALL HostSlot06() override { return Record("slot 6", hr::kFail); }
  HRESULT ORVEL_STDCALL HostSlot07() override { return Record("slot 7", hr::kFail); }
  HRESULT ORVEL_STDCALL HostSlot08() override { return Record("slot 8", hr::kFail); }
  HRESULT ORVEL_STDCALL HostSlot09() override { return Record("slot 9", hr::kFail); }
  HRESULT ORVEL_STDCALL HostSlot10() override { return Record("slot 10", hr::kFail); }
  HRESULT ORVEL_STDCALL HostSlot11() override { return Record("slot 11", hr::kFail); }
  HRESULT ORVEL_STDCALL HostSlot12() override { return Record("slot 12", hr::kFail); }
  HRESULT ORVEL_STDCALL HostSlot13() override { return Record("slot 13", hr::kFail); }
  uint32_t ORVEL_STDCALL GetHostValue() override { return Record("GetHostValue", 7u); }
  void* ORVEL_STDCALL AllocateMemory(uint32_t) override { return Record<void*>("AllocateMemory", nullptr); }
  HRESULT ORVEL_STDCALL HostSlot16() override { return Record("slot 16", hr::kFail); }
  HRESULT ORVEL_STDCALL HostSlot17() override { return Record("slot 17", hr::kFail); }
  void ORVEL_STDCALL FreeMemory(void*) override { calls.push_back("FreeMemory"); }

  std::vector<std::string> calls;

 private:
  template <typename T>
  T Record(const char* call, T result) {
    calls.push_back(call);
    return result;
  }
};

using BindingOrderTest = ModuleTest;

TEST_P(BindingOrderTest, FiveInterfacesAreAskedBeforeTheHostValue) {
  OrderHost host;
  ASSERT_EQ(library().InitRDCom(&host), hr::kOk);
  std::vector<std::string> expected;
  for (const GUID& id : kIdHostService) expected.push_back("QueryInterface(" + ::testing::PrintToString(id) + ")");
  expected.push_back("GetHostValue");
  EXPECT_EQ(host.calls, expected);
  // The fixture's host again, so that the test ends as it began.
  ASSERT_EQ(library().InitRDCom(&services_), hr::kOk);
}

TEST_P(BindingOrderTest, CreateInstanceWithoutInterfaceIdAnswersENoInterface) {
  IClassFactory* factory = NewFactory();
  ASSERT_NE(factory, nullptr);
  const HostTally before = Tally(services_);
  for (IUnknown* outer : {static_cast<IUnknown*>(nullptr), static_cast<IUnknown*>(factory)}) {
    void* out = kUntouched;
    EXPECT_EQ(factory->CreateInstance(outer, nullptr, &out), hr::kNoInterface);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(Tally(services_), before) << "an object was made";
  EXPECT_EQ(CanUnloadNow(), hr::kOk);
  EXPECT_EQ(factory->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modules, BindingOrderTest, ::testing::ValuesIn(host::kModuleKinds), test_common::ModuleName);

}  // namespace
}  // namespace orvel::frame_test
