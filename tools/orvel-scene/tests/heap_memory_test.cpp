// Memory touched ahead by another thread keeps what the run writes to it,
// whichever of the two comes to a page first.
#include "tools/orvel-scene/heap_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvel::scene_tool {
namespace {

TEST(HeapMemoryTest, MemoryTouchedAheadKeepsWhatTheRunWrites) {
  KeepFreedMemory();
  constexpr std::size_t kBlocks = 32;
  constexpr std::size_t kWords = std::size_t{1} << 20;  // 4 MiB a block
  const auto value = [](std::size_t block, std::size_t word) { return static_cast<uint32_t>(block * kWords + word + 1); };
  std::vector<std::unique_ptr<uint32_t[]>> blocks;
  {
    const MemoryAhead ahead(kBlocks * kWords * sizeof(uint32_t));
    // Taken in the order of the room and written last first, so that the
    // far end is written long before the thread comes to it.
    for (std::size_t b = 0; b < kBlocks; ++b) blocks.emplace_back(new uint32_t[kWords]);
    for (std::size_t b = kBlocks; b-- > 0;) {
      for (std::size_t i = 0; i < kWords; ++i) blocks[b][i] = value(b, i);
    }
  }
  for (std::size_t b = 0; b < kBlocks; ++b) {
    for (std::size_t i = 0; i < kWords; ++i) ASSERT_EQ(blocks[b][i], value(b, i)) << "block " << b << ", word " << i;
  }
}

}  // namespace
}  // namespace orvel::scene_tool
