// stream_io.h - buffered sequential reading and writing.
//
// Both keep one fixed buffer, so memory stays the same whatever the size of
// the recording or of one frame in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/error.h"
#include "base/file.h"
#include "converter/byte_source.h"

namespace kd::converter {

inline constexpr size_t kIOBufferSize = 1 << 20;  // 1 MiB

class BufferedReader {
 public:
  explicit BufferedReader(ByteSource& source, size_t bufferSize = kIOBufferSize)
      : source_(source), buffer_(bufferSize) {}

  /// Up to `maxBytes` of the next bytes, straight from the buffer (valid until
  /// the next call); empty at the end of the file.
  base::Result<std::span<const uint8_t>> next(size_t maxBytes);

  /// Copies into `out` until it is full or the file ends; returns the count.
  base::Result<size_t> readFull(std::span<uint8_t> out);

 private:
  ByteSource& source_;
  std::vector<uint8_t> buffer_;
  size_t begin_ = 0;  // first unread byte in buffer_
  size_t end_ = 0;    // one past the last valid byte in buffer_
};

class BufferedWriter {
 public:
  explicit BufferedWriter(base::File& file, size_t bufferSize = kIOBufferSize) : file_(file) {
    buffer_.reserve(bufferSize);
  }

  base::Error write(std::span<const uint8_t> bytes);
  base::Error flush();

 private:
  base::File& file_;
  std::vector<uint8_t> buffer_;
};

}  // namespace kd::converter
