// Names one after another in one text, rather than a string apiece: a
// million short names take two blocks of memory, not a million strings of
// 32 bytes each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::scene_tool {

class NameList {
 public:
  void Add(std::string_view name) {
    text_ += name;
    ends_.push_back(text_.size());
  }

  std::size_t size() const { return ends_.size(); }

  std::string_view operator[](std::size_t i) const {
    const std::size_t first = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(first, ends_[i] - first);
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;  // of each name in text_
};

}  // namespace orvel::scene_tool
