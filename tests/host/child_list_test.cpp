#include "host/child_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvel::host {
namespace {

std::vector<int*> Held(const ChildList<int>& list) { return {list.view().begin(), list.view().end()}; }

// Insertions at the front, middle and end, across the move from the one
// held in place to the heap and on through the heap's growth, checked
// against a vector doing the same.
TEST(ChildList, KeepsTheOrderOfAVector) {
  int nodes[40];
  struct Case {
    const char* what;
    std::size_t reserved;
  };
  for (const Case& c : {Case{"grown one by one", 0}, Case{"room for one", 1}, Case{"room for all", 40}}) {
    SCOPED_TRACE(c.what);
    ChildList<int> list;
    list.Reserve(c.reserved);
    std::vector<int*> expected;
    EXPECT_TRUE(Held(list).empty());
    for (std::size_t i = 0; i < 40; ++i) {
      const std::size_t at = i % 3 == 0 ? 0 : i % 3 == 1 ? expected.size() : expected.size() / 2;
      list.Insert(at, &nodes[i]);
      expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), &nodes[i]);
      ASSERT_EQ(Held(list), expected);
    }
    list.Append(&nodes[0]);
    expected.push_back(&nodes[0]);
    EXPECT_EQ(Held(list), expected);
    EXPECT_EQ(list.size(), 41u);
  }
}

}  // namespace
}  // namespace orvel::host
