// byte_source.h - where the readers get their bytes: an open file, or bytes
// in memory (for tests and fuzzers, in reads of a chosen size).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "base/error.h"
#include "base/file.h"

namespace kd::converter {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Up to `out.size()` bytes; 0 at the end.
  virtual base::Result<size_t> read(std::span<uint8_t> out) = 0;
};

class FileSource final : public ByteSource {
 public:
  explicit FileSource(base::File& file) : file_(file) {}
  base::Result<size_t> read(std::span<uint8_t> out) override { return file_.Read(out); }

 private:
  base::File& file_;
};

class MemorySource final : public ByteSource {
 public:
  /// Hands out at most `maxRead` bytes per read, as a file may.
  explicit MemorySource(std::span<const uint8_t> bytes, size_t maxRead = SIZE_MAX)
      : bytes_(bytes), maxRead_(std::max<size_t>(maxRead, 1)) {}
  base::Result<size_t> read(std::span<uint8_t> out) override {
    const size_t n = std::min({out.size(), bytes_.size(), maxRead_});
    if (n > 0) std::memcpy(out.data(), bytes_.data(), n);
    bytes_ = bytes_.subspan(n);
    return n;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t maxRead_;
};

}  // namespace kd::converter
