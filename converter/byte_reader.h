// byte_reader.h - a bounded cursor over bytes. Every read is checked against
// the end and advances only when it succeeds, so a layout decoded through it
// cannot read past the bytes that are there, whatever its lengths claim.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kd::converter {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t offset() const { return offset_; }
  size_t remaining() const { return bytes_.size() - offset_; }

  /// A reader over the bytes from `offset` (counted from this reader's
  /// start) to the end; empty when `offset` lies beyond it.
  ByteReader at(size_t offset) const {
    return ByteReader(offset <= bytes_.size() ? bytes_.subspan(offset)
                                              : std::span<const uint8_t>());
  }

  bool skip(size_t n) {
    if (n > remaining()) return false;
    offset_ += n;
    return true;
  }
  std::optional<std::span<const uint8_t>> take(size_t n) {
    if (n > remaining()) return std::nullopt;
    const std::span<const uint8_t> out = bytes_.subspan(offset_, n);
    offset_ += n;
    return out;
  }

  std::optional<uint8_t> u8() { return little<uint8_t, 1>(); }
  std::optional<uint16_t> le16() { return little<uint16_t, 2>(); }
  std::optional<uint32_t> le32() { return little<uint32_t, 4>(); }
  std::optional<uint64_t> le64() { return little<uint64_t, 8>(); }
  std::optional<int32_t> les32() {
    const std::optional<uint32_t> v = le32();
    if (!v) return std::nullopt;
    return static_cast<int32_t>(*v);
  }
  std::optional<uint16_t> be16() {
    if (remaining() < 2) return std::nullopt;
    const uint16_t v = static_cast<uint16_t>(bytes_[offset_] << 8 | bytes_[offset_ + 1]);
    offset_ += 2;
    return v;
  }

 private:
  template <typename T, size_t N>
  std::optional<T> little() {
    if (remaining() < N) return std::nullopt;
    T v = 0;
    for (size_t i = 0; i < N; ++i) v = static_cast<T>(v | T{bytes_[offset_ + i]} << (8 * i));
    offset_ += N;
    return v;
  }

  std::span<const uint8_t> bytes_;
  size_t offset_ = 0;
};

}  // namespace kd::converter
