// audio_chunk_joiner.h - AAC encoded in pieces, spliced back into one stream.
//
// The stream's samples are cut into chunks of whole frames. Each chunk after
// the first is encoded from a warm-up span before its start, so that the
// encoder's state (psychoacoustic model, rate control, the transform's
// overlap) has settled by then, and a few frames past its end, so that the
// earlier chunk's last frames do not feel the cut. Two neighbours are
// spliced at the first frame in that overlap where both codings used the
// same long window on both sides of the splice: the transform's halves then
// still cancel. Where none is found, at the chunk's start; the stream is
// valid AAC either way.
//
// Packets are numbered from the first, the encoder's priming frame: packet
// k starts at sample (k - 1) * frameSize.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/error.h"
#include "kdffmpeg/aac_window.h"
#include "kdffmpeg/av_handles.h"

namespace kd::kdffmpeg {

/// Where each chunk starts, what it reads and which of its packets count.
struct ChunkPlan {
  static constexpr int64_t kWarmUpFrames = 16;
  static constexpr int64_t kTailFrames = 8;

  int64_t chunkFrames = 1;  ///< more than kTailFrames
  int64_t frameSize = 1024;

  /// The chunk's first sample of its own.
  int64_t Start(size_t chunk) const {
    return static_cast<int64_t>(chunk) * chunkFrames * frameSize;
  }
  /// The samples it encodes: from its warm-up to past its end.
  int64_t ReadStart(size_t chunk) const {
    return std::max<int64_t>(0, Start(chunk) - kWarmUpFrames * frameSize);
  }
  int64_t ReadEnd(size_t chunk) const { return Start(chunk + 1) + kTailFrames * frameSize; }
  /// The packet that starts at the chunk's first sample.
  int64_t NominalJoin(size_t chunk) const { return Start(chunk) / frameSize + 1; }
  /// The last splice point where the earlier chunk's frames on both sides
  /// are still as a whole encoding would give them: a packet's window is
  /// chosen from the next frame of input too, and the chunk ends at its
  /// read end.
  int64_t LastJoin(size_t chunk) const { return NominalJoin(chunk) + kTailFrames - 3; }
  /// The first packet the splice may need from the chunk.
  int64_t FirstKept(size_t chunk) const { return chunk == 0 ? 0 : NominalJoin(chunk) - 1; }
  int64_t PacketNumber(int64_t pts) const { return pts / frameSize + 1; }
};

/// One chunk's packets from `FirstKept` on, each with the window it used.
struct EncodedChunk {
  base::Error error;
  size_t chunk = 0;
  int64_t firstPacket = 0;  ///< the number of packets.front()
  std::vector<PacketPtr> packets;
  std::vector<std::optional<AacWindow>> windows;
  bool last = false;  ///< the file ended inside it: it holds the stream's end
};

/// The splice between neighbours: the number of the first packet taken
/// from `later`.
int64_t FindJoin(const ChunkPlan& plan, const EncodedChunk& earlier, const EncodedChunk& later);

/// Takes the chunks in order and hands each packet on once settled.
class ChunkJoiner {
 public:
  /// Returning false stops the stream.
  using PacketSink = std::function<bool(PacketPtr)>;

  ChunkJoiner(const ChunkPlan& plan, const PacketSink& sink) : plan_(plan), sink_(sink) {}

  /// False once the sink has stopped the stream. After a chunk marked last,
  /// the stream is complete.
  bool Add(EncodedChunk chunk);

 private:
  // Hands on the held chunk's packets up to `end` (a packet number).
  bool HandOn(int64_t end);

  const ChunkPlan plan_;
  const PacketSink& sink_;
  std::optional<EncodedChunk> held_;
  int64_t next_ = 0;  // the next packet number to hand on
};

}  // namespace kd::kdffmpeg
