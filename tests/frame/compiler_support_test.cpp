// The routines a Windows module carries in place of the C and compiler
// runtimes, checked against the platform's own on the cases where a
// hand-written one goes wrong: carries out of the top bit, signs, the one
// quotient out of range, overlapping blocks and bytes above 0x7f.
#include "frame/compiler_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

namespace runtime = orvel::frame::runtime;

constexpr uint64_t kU64Max = std::numeric_limits<uint64_t>::max();
constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();

TEST(CompilerSupport, UnsignedDivisionMatchesTheHardware) {
  std::vector<std::pair<uint64_t, uint64_t>> cases = {
      {0, 1}, {1, 1}, {7, 2}, {kU64Max, 1}, {kU64Max, 2}, {kU64Max, kU64Max}, {kU64Max - 1, kU64Max},
      // Divisors above 2^63: the shifted remainder carries out of the top bit.
      {kU64Max, uint64_t{1} << 63}, {kU64Max, (uint64_t{1} << 63) + 1}, {(uint64_t{1} << 63) + 5, (uint64_t{1} << 63) + 1},
      // Divisors that need all 64 bits against 32-bit ones.
      {0x123456789abcdef0u, 0xffffffffu}, {0x123456789abcdef0u, 0x100000000u}, {0xffffffffu, 0x123456789u}};
  std::mt19937_64 random(20261213);
  for (int i = 0; i < 2000; ++i) {
    const uint64_t dividend = random() >> (random() % 64);
    const uint64_t divisor = (random() >> (random() % 64)) | 1;
    cases.emplace_back(dividend, divisor);
  }
  for (const auto& [dividend, divisor] : cases) {
    uint64_t remainder = 0;
    EXPECT_EQ(runtime::DivideUnsigned(dividend, divisor, &remainder), dividend / divisor) << dividend << " / " << divisor;
    EXPECT_EQ(remainder, dividend % divisor) << dividend << " % " << divisor;
  }
}

TEST(CompilerSupport, SignedDivisionRoundsTowardsZero) {
  const std::vector<std::pair<int64_t, int64_t>> cases = {
      {7, 2}, {-7, 2}, {7, -2}, {-7, -2}, {0, -5}, {kI64Max, -1}, {kI64Min, 1}, {kI64Min, 2}, {kI64Min, kI64Max},
      {kI64Max, kI64Min}, {kI64Min, kI64Min}, {-1, kI64Min}, {-123456789012345, 1000}};
  for (const auto& [dividend, divisor] : cases) {
    int64_t remainder = 0;
    EXPECT_EQ(runtime::DivideSigned(dividend, divisor, &remainder), dividend / divisor) << dividend << " / " << divisor;
    EXPECT_EQ(remainder, dividend % divisor) << dividend << " % " << divisor;
  }
  // The one quotient C++ leaves undefined wraps, as the processor's would
  // not: the processor traps.
  int64_t remainder = 1;
  EXPECT_EQ(runtime::DivideSigned(kI64Min, -1, &remainder), kI64Min);
  EXPECT_EQ(remainder, 0);
}

TEST(CompilerSupport, BlockMovesKeepOverlappingBytes) {
  for (const int shift : {-3, -1, 1, 3}) {
    unsigned char ours[16];
    unsigned char theirs[16];
    for (int i = 0; i < 16; ++i) ours[i] = theirs[i] = static_cast<unsigned char>(i * 17);
    const int from = shift < 0 ? 4 : 2;
    runtime::MoveBytes(ours + from + shift, ours + from, 9);
    std::memmove(theirs + from + shift, theirs + from, 9);
    EXPECT_EQ(0, std::memcmp(ours, theirs, sizeof ours)) << "shift " << shift;
  }
}

TEST(CompilerSupport, FillCopyAndCompareAsUnsignedBytes) {
  unsigned char block[8];
  runtime::FillBytes(block, 0xa5, sizeof block);
  for (const unsigned char byte : block) EXPECT_EQ(byte, 0xa5);
  unsigned char copy[8] = {};
  runtime::CopyBytes(copy, block, sizeof block);
  EXPECT_EQ(runtime::CompareBytes(copy, block, sizeof block), 0);

  const unsigned char low[] = {1, 2, 0x7f};
  const unsigned char high[] = {1, 2, 0x80};
  EXPECT_LT(runtime::CompareBytes(low, high, 3), 0);
  EXPECT_GT(runtime::CompareBytes(high, low, 3), 0);
  EXPECT_EQ(runtime::CompareBytes(low, high, 2), 0);
  EXPECT_EQ(runtime::CompareBytes(low, high, 0), 0);
}

}  // namespace
