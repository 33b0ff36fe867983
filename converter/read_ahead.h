// read_ahead.h - reading ahead of the parser, on a thread of its own.
//
// The thread fills a few large buffers from the upstream source while the
// parser works through those filled before, so the system's copy of the
// bytes overlaps the parsing; the buffers are lent in place. A read error
// arrives where it happened, after every byte read before it. The end (or
// the error) is met once by the thread, which then stops, and is reported
// again on every later call. Memory is the buffers', whatever the length of
// the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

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
  /// Starts reading `upstream` at once; from then on only the thread reads
  /// it, until this is destroyed.
  explicit ReadAhead(ByteSource& upstream, ReadAheadLayout layout = {});
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  /// Stops the thread (a read under way finishes first) and joins it.
  ~ReadAhead() override;

  base::Result<std::span<const uint8_t>> next(size_t maxBytes) override;

 private:
  struct Chunk {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;    // bytes read into data; 0 at the end or on an error
    base::Error error;  // the read's failure
  };

  bool fill(Chunk& chunk);  // on the thread

  ByteSource& upstream_;
  const size_t bufferSize_;
  Chunk lent_;                // the buffer being lent out
  size_t lentFrom_ = 0;       // its first byte not yet lent
  bool over_ = false;         // lent_ holds the end or the error, for good
  BufferRelay<Chunk> relay_;  // last: its thread starts once the rest exists
};

}  // namespace kd::converter
