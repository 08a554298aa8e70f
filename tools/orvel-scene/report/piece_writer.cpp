/*
 * Pieces pass from the producer to one worker thread through a queue guarded by mutex_ and
 * signalled on changed_. Take blocks while kQueued pieces are pending. Run writes each piece
 * outside the lock, and the first failure empties the queue and makes later Takes return false.
 * Stop sets finished_ and joins, and the worker drains what is queued before it exits.
 */
#include "tools/orvel-scene/report/piece_writer.h"

#include <utility>

#include "tools/orvel-scene/report/output_file.h"

namespace orvel::scene_tool {

PieceWriter::PieceWriter(std::FILE* file, std::string name)
    : file_(file), name_(std::move(name)), thread_([this] { Run(); }) {}

PieceWriter::~PieceWriter() { Stop(); }

bool PieceWriter::Take(std::string_view piece) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The producer waits here for room in the queue or for a failure.
  changed_.wait(lock, [this] { return queued_.size() < kQueued || failure_; });
  if (failure_) return false;
  std::string copy;
  // A string from a written piece is reused, so its capacity is kept for the next copy.
  if (!spare_.empty()) {
    copy = std::move(spare_.back());
    spare_.pop_back();
  }
  copy.assign(piece);
  queued_.push_back(std::move(copy));
  changed_.notify_all();
  return true;
}

std::optional<std::string> PieceWriter::Finish() {
  Stop();
  // After the join no other thread touches failure_, so it is read without the lock.
  return failure_;
}

void PieceWriter::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PieceWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queued_.empty() || finished_; });
    // The worker returns only when the queue is empty, so pieces queued before Stop are still
    // written.
    if (queued_.empty()) return;
    std::string piece = std::move(queued_.front());
    queued_.pop_front();
    // The lock is released during the write so that Take can queue the next piece meanwhile.
    lock.unlock();
    std::optional<std::string> failed = WriteAll(file_, piece, name_);
    lock.lock();
    spare_.push_back(std::move(piece));
    if (failed) {
      failure_ = std::move(failed);
      // The queue is cleared so that nothing after the failure is written.
      queued_.clear();
    }
    changed_.notify_all();
  }
}

}  // namespace orvel::scene_tool
