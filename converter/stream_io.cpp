// stream_io.cpp - the buffered reader and writer.
#include "converter/stream_io.h"

#include <algorithm>
#include <cstring>

namespace kd::converter {

// The source is read only once the buffer is used up, and each refill overwrites the bytes of any
// span returned earlier. A read of zero bytes leaves begin_ and end_ both at zero, so the empty
// span returned marks the end.
base::Result<std::span<const uint8_t>> BufferedReader::next(size_t maxBytes) {
  if (begin_ == end_) {
    base::Result<size_t> got = source_.read(buffer_);
    if (!got) return got.error();
    begin_ = 0;
    end_ = *got;
  }
  const size_t take = std::min(maxBytes, end_ - begin_);
  std::span<const uint8_t> out(buffer_.data() + begin_, take);
  begin_ += take;
  return out;
}

// Stops early at the end of the input, so the count can be below out.size(). On an error the bytes
// already copied stay in out, but their count is lost.
base::Result<size_t> BufferedReader::readFull(std::span<uint8_t> out) {
  size_t total = 0;
  while (total < out.size()) {
    base::Result<std::span<const uint8_t>> chunk = next(out.size() - total);
    if (!chunk) return chunk.error();
    if (chunk->empty()) break;
    std::memcpy(out.data() + total, chunk->data(), chunk->size());
    total += chunk->size();
  }
  return total;
}

base::Error BufferedWriter::write(std::span<const uint8_t> bytes) {
  // Example with capacity 8 holding 5 bytes: writing 3 fits, but writing 4 flushes first.
  if (buffer_.size() + bytes.size() <= buffer_.capacity()) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return {};
  }
  // Flushing before anything else keeps the file's bytes in the order they were written.
  if (auto err = flush()) return err;
  // Large pieces go straight to the file; copying them buys nothing.
  if (bytes.size() >= buffer_.capacity()) return file_.Write(bytes);
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return {};
}

base::Error BufferedWriter::flush() {
  // The buffer is cleared even when the write fails, so those bytes are dropped and not retried by
  // a later flush.
  if (buffer_.empty()) return {};
  base::Error err = file_.Write(buffer_);
  buffer_.clear();
  return err;
}

}  // namespace kd::converter
