// Writes the pieces of a long text to a file on a thread of its own, so
// that the system's taking one piece and the making of the next overlap: a
// saved scene of a million copied nodes is 150 MB, and the system takes as
// long to take it as the tool to make it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvel::scene_tool {

class PieceWriter {
 public:
  // Writes to `file`, which stays open and the caller's; `name` starts the
  // line that tells a failure.
  PieceWriter(std::FILE* file, std::string name);
  PieceWriter(const PieceWriter&) = delete;
  PieceWriter& operator=(const PieceWriter&) = delete;
  ~PieceWriter();

  // Hands over a copy of `piece`; false once a write has failed, and then
  // nothing more is written.
  bool Take(std::string_view piece);
  // Waits until every piece handed over is written and flushed: the first
  // failure, or none.
  std::optional<std::string> Finish();

 private:
  // Pieces handed over and not yet written, at most: the producer waits
  // rather than hold the whole text.
  static constexpr std::size_t kQueued = 2;

  void Run();
  void Stop();

  std::FILE* const file_;
  const std::string name_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queued_;
  std::vector<std::string> spare_;  // written pieces, kept for their room
  bool finished_ = false;
  std::optional<std::string> failure_;
  std::thread thread_;  // last, so that it starts with the rest in place
};

}  // namespace orvel::scene_tool
