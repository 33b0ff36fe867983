// read_ahead.cpp - the read-ahead thread and the lending of its buffers.
#include "converter/read_ahead.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kd::converter {

ReadAhead::ReadAhead(ByteSource& upstream, ReadAheadLayout layout)
    : upstream_(upstream),
      bufferSize_(std::max<size_t>(layout.bufferSize, 1)),
      relay_(std::max<size_t>(layout.bufferCount, 1),
             [this](Chunk& chunk) { return fill(chunk); }) {
  for (size_t i = 0; i < std::max<size_t>(layout.bufferCount, 1); ++i) {
    relay_.give(Chunk{std::make_unique_for_overwrite<uint8_t[]>(bufferSize_), 0, {}});
  }
}

ReadAhead::~ReadAhead() = default;

bool ReadAhead::fill(Chunk& chunk) {
  base::Result<size_t> got = upstream_.read({chunk.data.get(), bufferSize_});
  chunk.size = got ? *got : 0;
  chunk.error = got ? base::Error() : got.error();
  return chunk.size > 0;
}

base::Result<std::span<const uint8_t>> ReadAhead::next(size_t maxBytes) {
  if (!over_ && lentFrom_ == lent_.size) {
    // The buffer lent last is done with: back to the thread.
    if (lent_.data) relay_.give(std::move(lent_));
    std::optional<Chunk> chunk = relay_.take();
    lent_ = chunk ? std::move(*chunk) : Chunk{};
    lentFrom_ = 0;
    over_ = lent_.size == 0;
  }
  if (over_) {
    if (lent_.error) return lent_.error;
    return std::span<const uint8_t>();
  }
  const size_t n = std::min(maxBytes, lent_.size - lentFrom_);
  const std::span<const uint8_t> out(lent_.data.get() + lentFrom_, n);
  lentFrom_ += n;
  return out;
}

}  // namespace kd::converter
