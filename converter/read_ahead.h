// read_ahead.h - reading ahead of the parser, on threads of its own.
//
// The threads fill a few large buffers from the upstream source while the
// parser works through those filled before, so the system's copy of the
// bytes overlaps the parsing; the buffers are lent in place, in order. A
// read error arrives where it happened, after every byte read before it.
// The end (or the error) is met once, and is reported again on every later
// call. Memory is the buffers', whatever the length of the input.
//
// Two threads each read every other buffer at its own offset, so the
// system's copy runs on two cores; a buffer that comes back short is the
// end, so a file that shrinks while it is read ends there, with nothing
// read after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/error.h"
#include "converter/buffer_relay.h"
#include "converter/byte_source.h"

namespace kd::converter {

struct ReadAheadLayout {
  size_t bufferSize = kIOBufferSize;  ///< bytes asked of the upstream source per read
  size_t bufferCount = 4;             ///< buffers filled ahead at most, one of them lent
};

class ReadAhead final : public LendingSource {
 public:
  /// Starts reading `upstream` from `start` at once, on two threads.
  ReadAhead(PositionedSource& upstream, uint64_t start, ReadAheadLayout layout = {});
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  /// Stops the threads (reads under way finish first) and joins them.
  ~ReadAhead() override;

  base::Result<std::span<const uint8_t>> next(size_t maxBytes) override;

 private:
  struct Chunk {
    std::unique_ptr<uint8_t[]> data;
    uint64_t offset = 0;  // where a positioned read starts
    size_t size = 0;      // bytes read into data
    bool last = false;    // nothing follows: the end, or the error
    base::Error error;    // the read's failure, after the bytes before it
  };
  using Relay = BufferRelay<Chunk>;

  // The relays' work, on their threads.
  bool fillAt(PositionedSource& upstream, Chunk& chunk);
  // Hands a buffer over for the next block not yet asked for.
  void give(Chunk chunk);

  const size_t bufferSize_;
  const uint64_t start_;
  uint64_t given_ = 0;   // blocks handed to the threads
  uint64_t taken_ = 0;   // blocks taken back
  Chunk lent_;           // the buffer being lent out
  size_t lentFrom_ = 0;  // its first byte not yet lent
  bool over_ = false;    // lent_ holds the end or the error, for good
  // Block k is read on relay k % size, and taken back from it in turn. Last:
  // their threads start once the rest exists, and stop first.
  std::vector<std::unique_ptr<Relay>> relays_;
};

}  // namespace kd::converter
