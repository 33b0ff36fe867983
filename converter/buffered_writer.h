// buffered_writer.h - writing behind the parser, on a thread of its own.
//
// Writes gather in a buffer; a full one is handed to the writer thread
// (moved, never copied) and the caller goes on filling the next, so the
// system's copy of the bytes overlaps the parsing. The buffers reach the
// file whole and in the order they were filled. No more than a few buffers
// ever exist, so memory stays fixed whatever is written, and a caller that
// outruns the disk waits for a written buffer to come back.
//
// The first write error is kept: nothing after it is written, and the next
// write and every flush return it with its text.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/error.h"
#include "base/file.h"
#include "converter/buffer_relay.h"

namespace kd::converter {

struct WriteBehindLayout {
  /// Bytes per write to the file. Buffers of 1 MiB, filled on one core and
  /// copied into the file by another, measured several times slower in the
  /// system's copy than these.
  size_t bufferSize = 256 * 1024;
  size_t bufferCount = 8;  ///< buffers at most: one filling, the rest written behind
};

class BufferedWriter {
 public:
  /// Only the thread writes to `file`, until flush has returned.
  explicit BufferedWriter(base::File& file, WriteBehindLayout layout = {});
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;
  /// Drops what is not yet written (a write under way finishes first), then
  /// stops the thread and joins it.
  ~BufferedWriter();

  base::Error write(std::span<const uint8_t> bytes);
  /// Hands over what is buffered and waits until all of it is written.
  base::Error flush();

 private:
  struct Buffer {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;  // bytes filled
  };

  Buffer take();  // a buffer to fill: spare, new, or back from the thread
  void handOff();
  bool drain(Buffer& buffer);  // on the thread

  base::File& file_;
  const size_t bufferSize_;
  const size_t bufferCount_;
  size_t allocated_ = 0;       // buffers made so far, at most bufferCount_
  size_t inFlight_ = 0;        // handed to the thread and not yet back
  std::vector<Buffer> spare_;  // back from the thread, to fill again
  Buffer filling_;
  std::atomic<bool> failed_{false};
  base::Error error_;          // set once by the thread, before failed_
  BufferRelay<Buffer> relay_;  // last: its thread starts once the rest exists
};

}  // namespace kd::converter
