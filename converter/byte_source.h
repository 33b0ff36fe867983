// byte_source.h - where the readers get their bytes: an open file, a
// buffered reader or a read-ahead (read_ahead.h) over one, or bytes in memory (for tests and
// fuzzers, in reads of a chosen size). The file and the memory can also be read at any
// offset, from several threads at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "base/error.h"
#include "base/file.h"

namespace kd::converter {

inline constexpr size_t kIOBufferSize = 1 << 20;  // 1 MiB

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Up to `out.size()` bytes; 0 at the end.
  virtual base::Result<size_t> read(std::span<uint8_t> out) = 0;
};

/// A source read at offsets of the caller's choosing, safe from several
/// threads at once.
class PositionedSource {
 public:
  virtual ~PositionedSource() = default;
  /// Up to `out.size()` bytes from `offset`; 0 at or past the end.
  virtual base::Result<size_t> readAt(uint64_t offset, std::span<uint8_t> out) = 0;
};

/// A source that holds its bytes already and lends them in place, so a
/// reader that only looks at them needs no copy of its own.
class LendingSource : public ByteSource {
 public:
  /// Up to `maxBytes` of the next bytes, valid until the next call; empty at
  /// the end.
  virtual base::Result<std::span<const uint8_t>> next(size_t maxBytes) = 0;

  /// Copies what `next` lends.
  base::Result<size_t> read(std::span<uint8_t> out) final {
    base::Result<std::span<const uint8_t>> lent = next(out.size());
    if (!lent) return lent.error();
    if (!lent->empty()) std::memcpy(out.data(), lent->data(), lent->size());
    return lent->size();
  }
};

/// Copies from `source` until `out` is full or the source ends; returns the
/// count.
inline base::Result<size_t> readFull(LendingSource& source, std::span<uint8_t> out) {
  size_t total = 0;
  while (total < out.size()) {
    base::Result<std::span<const uint8_t>> lent = source.next(out.size() - total);
    if (!lent) return lent.error();
    if (lent->empty()) break;
    std::memcpy(out.data() + total, lent->data(), lent->size());
    total += lent->size();
  }
  return total;
}

class FileSource final : public ByteSource, public PositionedSource {
 public:
  explicit FileSource(base::File& file) : file_(file) {}
  base::Result<size_t> read(std::span<uint8_t> out) override { return file_.Read(out); }
  base::Result<size_t> readAt(uint64_t offset, std::span<uint8_t> out) override {
    return file_.ReadAt(offset, out);
  }

 private:
  base::File& file_;
};

/// Lends the bytes of `source` through a buffer of its own, read on the
/// caller's thread: for a reader whose own work is light, reading ahead on a
/// thread measured no faster and cost more processor time, and on two
/// threads a few per cent faster for as much more processor time.
class BufferedReader final : public LendingSource {
 public:
  explicit BufferedReader(ByteSource& source, size_t bufferSize = kIOBufferSize)
      : source_(source),
        buffer_(std::make_unique_for_overwrite<uint8_t[]>(bufferSize)),
        bufferSize_(bufferSize) {}
  base::Result<std::span<const uint8_t>> next(size_t maxBytes) override {
    if (begin_ == end_) {
      base::Result<size_t> got = source_.read({buffer_.get(), bufferSize_});
      if (!got) return got.error();
      begin_ = 0;
      end_ = *got;
    }
    const std::span<const uint8_t> out(buffer_.get() + begin_, std::min(maxBytes, end_ - begin_));
    begin_ += out.size();
    return out;
  }

 private:
  ByteSource& source_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t bufferSize_;
  size_t begin_ = 0;  // first byte not yet lent
  size_t end_ = 0;    // one past the last byte read
};

class MemorySource final : public LendingSource, public PositionedSource {
 public:
  /// Hands out at most `maxRead` bytes per read, as a file may.
  explicit MemorySource(std::span<const uint8_t> bytes, size_t maxRead = SIZE_MAX)
      : all_(bytes), bytes_(bytes), maxRead_(std::max<size_t>(maxRead, 1)) {}
  base::Result<std::span<const uint8_t>> next(size_t maxBytes) override {
    const std::span<const uint8_t> out =
        bytes_.first(std::min({maxBytes, bytes_.size(), maxRead_}));
    bytes_ = bytes_.subspan(out.size());
    return out;
  }
  /// Reads the bytes whole whatever `next` has lent.
  base::Result<size_t> readAt(uint64_t offset, std::span<uint8_t> out) override {
    if (offset >= all_.size()) return size_t{0};
    const size_t n = std::min({out.size(), all_.size() - static_cast<size_t>(offset), maxRead_});
    if (n > 0) std::memcpy(out.data(), all_.data() + offset, n);
    return n;
  }

 private:
  std::span<const uint8_t> all_;
  std::span<const uint8_t> bytes_;  // not yet lent
  size_t maxRead_;
};

}  // namespace kd::converter
