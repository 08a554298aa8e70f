// Long listings are summed up: their first and last lines, with a count of
// what was left out between them, so that a scene of a million nodes gives
// a report one can read. --full shows every line.
#pragma once

#include <cstddef>

namespace orvel::scene_tool {

class Listing {
 public:
  Listing(std::size_t count, bool full, std::size_t head = 10, std::size_t tail = 10)
      : count_(count), head_(head), tail_(tail), summed_(!full && count > head + tail + 1) {}

  // Lines left out; 0 when all are shown.
  std::size_t omitted() const { return summed_ ? count_ - head_ - tail_ : 0; }

  // show(i) for each line shown, in order, and gap(omitted) once where lines
  // are left out.
  template <typename Show, typename Gap>
  void ForEach(Show show, Gap gap) const {
    if (!summed_) {
      for (std::size_t i = 0; i < count_; ++i) show(i);
      return;
    }
    for (std::size_t i = 0; i < head_; ++i) show(i);
    gap(omitted());
    for (std::size_t i = count_ - tail_; i < count_; ++i) show(i);
  }

 private:
  std::size_t count_;
  std::size_t head_;
  std::size_t tail_;
  bool summed_;
};

}  // namespace orvel::scene_tool
