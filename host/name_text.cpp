#include "host/name_text.h"

#include <algorithm>
#include <cstring>

namespace orvel::host {

namespace {

// Large beside a name, small beside the names of a large scene.
constexpr std::size_t kChunk = std::size_t{1} << 16;

}  // namespace

std::string_view NameText::Keep(std::string_view name) {
  if (name.empty()) return {};
  if (room_ - used_ < name.size()) {
    room_ = std::max(kChunk, name.size());
    chunks_.push_back(std::unique_ptr<char[]>(new char[room_]));
    used_ = 0;
  }
  char* kept = chunks_.back().get() + used_;
  std::memcpy(kept, name.data(), name.size());
  used_ += name.size();
  return {kept, name.size()};
}

}  // namespace orvel::host
