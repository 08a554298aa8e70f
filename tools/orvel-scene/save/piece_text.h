// Text made for a sink a piece at a time, written straight into room taken
// ahead. A writer of millions of names and numbers asks for room once an
// item, where appending to a string checks for it once a character and
// grows out of line. A piece is handed on whenever an item asks for more
// room than is left, so pieces may end anywhere, mid-line included.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "tools/orvel-scene/report/output_file.h"

namespace orvel::scene_tool {

class PieceText {
 public:
  // Pieces of about `piece` bytes for `sink`, which must outlive this.
  PieceText(const TextSink& sink, std::size_t piece);
  PieceText(const PieceText&) = delete;
  PieceText& operator=(const PieceText&) = delete;

  // Room for `bytes` characters at least, at the end of the text: the
  // caller writes there, then tells Wrote where it stopped.
  char* Room(std::size_t bytes) {
    if (static_cast<std::size_t>(limit_ - at_) < bytes) HandOn(bytes);
    return at_;
  }
  void Wrote(char* end) { at_ = end; }

  void Put(std::string_view text) { Wrote(std::copy(text.begin(), text.end(), Room(text.size()))); }

  // Hands on what is left, unless the sink refused a piece before: after
  // a refusal nothing more goes to it, and the sink knows why.
  void Finish() { HandOn(0); }
  bool refused() const { return refused_; }

 private:
  // Hands on the text so far, and makes room for `bytes` after it.
  void HandOn(std::size_t bytes);

  const TextSink& sink_;
  std::vector<char> room_;
  char* at_;
  char* limit_;
  bool refused_ = false;
};

}  // namespace orvel::scene_tool
