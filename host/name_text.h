// The names of a scene's nodes, kept by the scene in chunks that never
// move, so that a node holds where its name starts and how long it is, not
// a string of its own.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace orvel::host {

class NameText {
 public:
  // A copy of `name` that lives as long as this.
  std::string_view Keep(std::string_view name);

 private:
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t used_ = 0;
  std::size_t room_ = 0;
};

}  // namespace orvel::host
