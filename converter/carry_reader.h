// carry_reader.h - the read loop of the scanning parsers: each read is
// appended to a carry buffer, the parser scans it, and what the scan leaves
// (a frame cut by the read, or a bounded tail) waits for the next read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "base/error.h"
#include "converter/byte_source.h"

namespace kd::converter {

/// A growable byte buffer whose new space is not zero-filled: reads land
/// straight in it, and what a parse leaves over is moved to its front. Under
/// AddressSanitizer its spare room is poisoned, so a parser that reads past
/// the bytes it holds is caught even though the memory is there.
class CarryBuffer {
 public:
  explicit CarryBuffer(size_t capacity);
  CarryBuffer(const CarryBuffer&) = delete;
  CarryBuffer& operator=(const CarryBuffer&) = delete;
  ~CarryBuffer();

  /// Room for `n` more bytes at the end; valid until the next call.
  std::span<uint8_t> prepare(size_t n);
  /// Makes `n` bytes of the prepared room part of the contents.
  void commit(size_t n);
  /// Drops the first `n` bytes.
  void dropFront(size_t n);

  std::span<const uint8_t> bytes() const { return {data_.get(), size_}; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t prepared_ = 0;  // room handed out by the last prepare
};

struct CarryLayout {
  size_t readSize = 0;              ///< bytes asked for per read
  size_t capacity = 0;              ///< the carry buffer's starting capacity
  size_t tailKeep = 0;              ///< scanned bytes kept for the next read, at most
  uint64_t readLimit = UINT64_MAX;  ///< stop once this much is read
  bool readErrorEnds = false;       ///< a failed read counts as the end, not a failure
};

/// What one scan leaves for the next read.
struct ScanStep {
  static constexpr size_t kNone = SIZE_MAX;
  size_t resume = 0;       ///< the scan is done with the bytes before this
  size_t waiting = kNone;  ///< a frame starting here needs more bytes: carried whole
  bool done = false;       ///< nothing more to read
};

/// Scans the carried bytes; `final` once no more bytes will come.
using CarryScan = std::function<base::Result<ScanStep>(std::span<const uint8_t>, bool final)>;

/// Reads `source` to its end (or the layout's limit), scanning after each
/// read and once more, final, at the end. A read error is returned as it is,
/// unless the layout makes it the end; a scan's error ends the loop.
base::Error readCarried(ByteSource& source, const CarryLayout& layout, const CarryScan& scan);

}  // namespace kd::converter
