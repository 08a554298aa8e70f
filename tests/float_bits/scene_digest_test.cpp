// One digest of every float both modules write on a fixed set of random
// scenes. Every target runs this same suite against the same figure, so a
// target whose arithmetic rounds anywhere else than the others (x87 excess
// precision, a fused multiply-add, another rounding mode) fails here.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include "tests/float_bits/module_runs.h"
#include "tests/float_bits/random_scenes.h"

namespace orvel::float_bits {
namespace {

constexpr uint64_t kSeed = 0x0E1D1F0A7B175EEDull;
constexpr int kScenes = 400;

// FNV-1a over the floats' bits, four bytes each, lowest first.
uint64_t Digest(const std::vector<uint32_t>& bits) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (uint32_t word : bits) {
    for (int byte = 0; byte < 4; ++byte) {
      hash ^= (word >> (8 * byte)) & 0xffu;
      hash *= 0x100000001b3ull;
    }
  }
  return hash;
}

TEST(SceneDigest, EveryTargetWritesTheSameFloats) {
  ModuleRuns runs;
  std::string error;
  ASSERT_TRUE(runs.Load(&error)) << error;
  const std::vector<uint32_t> written = RunRandomScenes(runs, kSeed, kScenes);
  for (const std::string& fault : runs.Finish()) ADD_FAILURE() << fault;

  const uint64_t digest = Digest(written);
  std::printf("digest %016" PRIx64 " of %zu floats written in %d pivot and %d mirror scenes\n", digest,
              written.size(), kScenes, kScenes);
  EXPECT_EQ(digest, 0x481adae28dc8a261ull);
}

}  // namespace
}  // namespace orvel::float_bits
