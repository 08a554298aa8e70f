/*
 * Sends the text written so far to the sink as one piece, then starts the buffer again, enlarging
 * it when an item needs more room than it holds.
 */
#include "tools/orvel-scene/save/piece_text.h"

namespace orvel::scene_tool {

PieceText::PieceText(const TextSink& sink, std::size_t piece)
    : sink_(sink), room_(piece), at_(room_.data()), limit_(room_.data() + room_.size()) {}

void PieceText::HandOn(std::size_t bytes) {
  // Nothing is sent when the buffer is empty, and after the sink refuses a piece, later pieces are
  // dropped.
  if (at_ != room_.data() && !refused_) {
    refused_ = !sink_(std::string_view(room_.data(), static_cast<std::size_t>(at_ - room_.data())));
  }
  if (room_.size() < bytes) room_.resize(bytes);
  at_ = room_.data();
  limit_ = room_.data() + room_.size();
}

}  // namespace orvel::scene_tool
