// A host may call the modules with any floating-point state: the x87 at 24
// bits, rounding upwards, exceptions unmasked, and on SSE targets an MXCSR
// with flush-to-zero, denormals-are-zero and sticky flags. Every Execute
// must hand that state back exactly, write the same floats as under the
// default state, and not trap on the NaNs and overflows of the scenes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/float_bits/module_runs.h"
#include "tests/float_bits/random_scenes.h"

namespace orvel::float_bits {
namespace {

constexpr uint64_t kSeed = 0x5EA7E0F1057A7Eull;
constexpr int kScenes = 120;

struct FloatState {
  uint16_t x87Control;
  uint16_t x87Status;
  uint32_t mxcsr;
};

bool operator==(const FloatState& a, const FloatState& b) {
  return a.x87Control == b.x87Control && a.x87Status == b.x87Status && a.mxcsr == b.mxcsr;
}

std::string Describe(const FloatState& state) {
  char text[96];
  std::snprintf(text, sizeof text, "x87 control %04x status %04x, mxcsr %08x", state.x87Control, state.x87Status,
                state.mxcsr);
  return text;
}

FloatState ReadState() {
  FloatState state{};
  __asm__ __volatile__("fnstcw %0\n\tfnstsw %1" : "=m"(state.x87Control), "=m"(state.x87Status));
#if defined(__SSE__)
  __asm__ __volatile__("stmxcsr %0" : "=m"(state.mxcsr));
#endif
  return state;
}

// Clears the x87 flags first: a flag whose exception the new control word
// unmasks would otherwise trap at the next x87 instruction.
void WriteState(const FloatState& state) {
  __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(state.x87Control) : "memory");
#if defined(__SSE__)
  __asm__ __volatile__("ldmxcsr %0" : : "m"(state.mxcsr) : "memory");
#endif
}

// x87: 24-bit precision, rounding upwards, invalid operation, division by
// zero and overflow unmasked. MXCSR: rounding upwards, flush-to-zero and
// denormals-are-zero, the same three unmasked, the inexact flag raised.
constexpr FloatState kUnusual = {0x0872, 0, 0xD960};

TEST(HostFloatState, EveryExecuteHandsTheHostItsStateBack) {
  ModuleRuns runs;
  std::string error;
  ASSERT_TRUE(runs.Load(&error)) << error;
  const std::vector<uint32_t> underDefault = RunRandomScenes(runs, kSeed, kScenes);

  FloatState hostDefault{};
  FloatState set{};
  int calls = 0;
  std::vector<std::string> changed;
  runs.aroundExecute = [&](bool entering) {
    if (entering) {
      hostDefault = ReadState();
      WriteState(kUnusual);
      set = ReadState();
      return;
    }
    const FloatState after = ReadState();
    WriteState(hostDefault);
    ++calls;
    if (!(after == set) && changed.size() < 5) {
      changed.push_back("call " + std::to_string(calls) + ": " + Describe(set) + " before, " + Describe(after) + " after");
    }
  };
  const std::vector<uint32_t> underUnusual = RunRandomScenes(runs, kSeed, kScenes);
  runs.aroundExecute = nullptr;
  for (const std::string& fault : runs.Finish()) ADD_FAILURE() << fault;

  EXPECT_EQ(set.x87Control, kUnusual.x87Control) << "the test did not set the x87 it meant to";
#if defined(__SSE__)
  EXPECT_EQ(set.mxcsr, kUnusual.mxcsr) << "the test did not set the MXCSR it meant to";
#endif
  EXPECT_EQ(calls, 3 * kScenes);
  for (const std::string& change : changed) ADD_FAILURE() << "Execute changed the host's state: " << change;
  ASSERT_EQ(underUnusual.size(), underDefault.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < underDefault.size(); ++i) differing += underDefault[i] != underUnusual[i];
  EXPECT_EQ(differing, 0u) << "of " << underDefault.size() << " floats written under the default state";
}

}  // namespace
}  // namespace orvel::float_bits
