// Room in a list for the entries it is about to take.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace orvel::scene_tool {

// Room for `count` entries in all. Room taken for exactly that many would
// move every entry of a scene of a million nodes for a step that adds one
// copy; the room at least doubles instead, as growing one by one would.
template <typename T>
void MakeRoom(std::vector<T>& list, std::size_t count) {
  if (count > list.capacity()) list.reserve(std::max(count, 2 * list.capacity()));
}

}  // namespace orvel::scene_tool
