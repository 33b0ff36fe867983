// audio_chunk_joiner.cpp - the splice search and the hand-on in order.
#include "kdffmpeg/audio_chunk_joiner.h"

namespace kd::kdffmpeg {
namespace {

// Maps a packet number to its slot in the chunk's windows by offset from firstPacket; null outside
// them, so with firstPacket 20, packet 19 gives null.
const std::optional<AacWindow>* WindowOf(const EncodedChunk& chunk, int64_t packet) {
  const int64_t at = packet - chunk.firstPacket;
  if (at < 0 || at >= static_cast<int64_t>(chunk.windows.size())) return nullptr;
  return &chunk.windows[static_cast<size_t>(at)];
}

// True only for a parsed window that is OnlyLong and equal to `like` in every field, so a long
// window of another shape does not match.
bool IsLong(const std::optional<AacWindow>* window, const AacWindow& like) {
  return window != nullptr && window->has_value() &&
         (*window)->sequence == WindowSequence::OnlyLong && **window == like;
}

}  // namespace

int64_t FindJoin(const ChunkPlan& plan, const EncodedChunk& earlier, const EncodedChunk& later) {
  const int64_t nominal = plan.NominalJoin(later.chunk);
  for (int64_t p = nominal; p <= plan.LastJoin(later.chunk); ++p) {
    const std::optional<AacWindow>* before = WindowOf(earlier, p - 1);
    // If the earlier chunk has no parsed window just before the candidate, there is nothing to
    // compare with, so the candidate is skipped.
    if (before == nullptr || !before->has_value()) continue;
    const AacWindow like = **before;
    if (IsLong(before, like) && IsLong(WindowOf(earlier, p), like) &&
        IsLong(WindowOf(later, p - 1), like) && IsLong(WindowOf(later, p), like)) {
      return p;
    }
  }
  return nominal;
}

bool ChunkJoiner::Add(EncodedChunk chunk) {
  if (held_) {
    if (!HandOn(FindJoin(plan_, *held_, chunk))) return false;
  } else {
    next_ = chunk.firstPacket;
  }
  held_ = std::move(chunk);
  // What no later splice can reach goes on at once.
  const int64_t settled = held_->last ? INT64_MAX : plan_.NominalJoin(held_->chunk + 1);
  return HandOn(settled);
}

bool ChunkJoiner::HandOn(int64_t end) {
  for (; next_ < end; ++next_) {
    const int64_t at = next_ - held_->firstPacket;
    // Numbers below the held chunk's first packet are passed over; past its last packet the loop
    // stops and leaves next_ there.
    if (at < 0) continue;
    if (at >= static_cast<int64_t>(held_->packets.size())) break;
    if (!sink_(std::move(held_->packets[static_cast<size_t>(at)]))) return false;
  }
  return true;
}

}  // namespace kd::kdffmpeg
