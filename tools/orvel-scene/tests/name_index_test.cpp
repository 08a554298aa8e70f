// Filing and finding names all at once against one at a time, with names of
// one hash among them, which the batches take a path of their own for.
#include "tools/orvel-scene/read/name_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvel::scene_tool {
namespace {

// Two names of one hash, found by trying names in turn: by the birthday
// bound, some 10^5 of them.
std::pair<std::string, std::string> NamesOfOneHash() {
  std::unordered_map<uint32_t, std::string> seen;
  for (int i = 0;; ++i) {
    std::string name = "n";
    name += std::to_string(i);
    const auto [earlier, fresh] = seen.emplace(NameIndex::Hash(name), name);
    if (!fresh) return {earlier->second, name};
  }
}

struct Filed {
  std::vector<std::string> names;
  NameIndex index;
  std::vector<uint32_t> twice;

  auto NameAt() const {
    return [this](uint32_t at) -> const std::string& { return names[at]; };
  }
  explicit Filed(std::vector<std::string> kept) : names(std::move(kept)) {
    index.InsertAll(static_cast<uint32_t>(names.size()), NameAt(), [this](uint32_t at) { twice.push_back(at); });
  }
  std::vector<uint32_t> FindAll(const std::vector<std::string>& sought) const {
    std::vector<uint32_t> positions(sought.size(), 0xdeadbeef);
    index.FindAll(
        sought.size(), [&](std::size_t i) -> const std::string& { return sought[i]; }, NameAt(), positions.data());
    return positions;
  }
};

constexpr uint32_t kNone = NameIndex::kNone;

TEST(NameIndexTest, TellsNamesOfOneHashApart) {
  const auto [first, second] = NamesOfOneHash();
  ASSERT_EQ(NameIndex::Hash(first), NameIndex::Hash(second));

  const Filed both({"a", first, "b", second, "a", "c", second});
  EXPECT_EQ(both.twice, (std::vector<uint32_t>{4, 6}));
  EXPECT_EQ(both.FindAll({second, first, "zz", "c", "a"}), (std::vector<uint32_t>{3, 1, kNone, 5, 0}));

  // The first of the hash filed, the second sought.
  const Filed one({first, "b"});
  EXPECT_EQ(one.FindAll({second, first}), (std::vector<uint32_t>{kNone, 0}));
}

// More names than the batches fetch ahead, found as Find finds them.
TEST(NameIndexTest, FindsAllAsFindFindsEach) {
  std::vector<std::string> kept;
  std::vector<std::string> sought;
  for (int i = 0; i < 300; ++i) {
    kept.push_back(std::string("node").append(std::to_string(i * 2)));
    sought.push_back(std::string("node").append(std::to_string(i * 3)));
  }
  const Filed filed(kept);
  EXPECT_TRUE(filed.twice.empty());
  const std::vector<uint32_t> found = filed.FindAll(sought);
  for (std::size_t i = 0; i < sought.size(); ++i) {
    ASSERT_EQ(found[i], filed.index.Find(sought[i], filed.NameAt())) << sought[i];
  }
  EXPECT_EQ(found[2], 3u);  // node6
  EXPECT_EQ(found[1], kNone);  // node3

  const Filed none({});
  EXPECT_EQ(none.FindAll({"a"}), (std::vector<uint32_t>{kNone}));
}

}  // namespace
}  // namespace orvel::scene_tool
