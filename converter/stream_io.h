// stream_io.h - buffered sequential reading and writing over a File.
//
// Both keep one fixed buffer, so memory stays the same whatever the size of
// the recording or of one frame in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/error.h"
#include "base/file.h"

namespace kd::converter {

inline constexpr size_t kIOBufferSize = 1 << 20;  // 1 MiB

class BufferedReader {
 public:
  explicit BufferedReader(base::File& file, size_t bufferSize = kIOBufferSize)
      : file_(file), buffer_(bufferSize) {}

  /// Up to `maxBytes` of the next bytes, straight from the buffer (valid until
  /// the next call); empty at the end of the file.
  base::Result<std::span<const uint8_t>> next(size_t maxBytes);

  /// Copies into `out` until it is full or the file ends; returns the count.
  base::Result<size_t> readFull(std::span<uint8_t> out);

 private:
  base::File& file_;
  std::vector<uint8_t> buffer_;
  size_t begin_ = 0;  // first unread byte in buffer_
  size_t end_ = 0;    // one past the last valid byte in buffer_
};

/// A growable byte buffer whose new space is not zero-filled: reads land
/// straight in it, and what a parse leaves over is moved to its front.
class CarryBuffer {
 public:
  explicit CarryBuffer(size_t capacity);

  /// Room for `n` more bytes at the end; valid until the next call.
  std::span<uint8_t> prepare(size_t n);
  /// Makes `n` bytes of the prepared room part of the contents.
  void commit(size_t n) { size_ += n; }
  /// Drops the first `n` bytes.
  void dropFront(size_t n);

  std::span<const uint8_t> bytes() const { return {data_.get(), size_}; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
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
