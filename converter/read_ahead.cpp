// read_ahead.cpp - the read-ahead threads and the lending of their buffers.
#include "converter/read_ahead.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kd::converter {

namespace {

// The system's copy out of the page cache is what bounds a scan of a cached
// recording; two threads measured about twice as fast as one.
constexpr size_t kReadThreads = 2;

}  // namespace

ReadAhead::ReadAhead(PositionedSource& upstream, uint64_t start, ReadAheadLayout layout)
    : bufferSize_(std::max<size_t>(layout.bufferSize, 1)), start_(start) {
  const size_t count = std::max<size_t>(layout.bufferCount, 1);
  // Each relay could be given every buffer, so handing one over never waits.
  for (size_t i = 0; i < kReadThreads; ++i) {
    relays_.push_back(std::make_unique<Relay>(
        count, [this, &upstream](Chunk& chunk) { return fillAt(upstream, chunk); }));
  }
  for (size_t i = 0; i < count; ++i) {
    give(Chunk{std::make_unique_for_overwrite<uint8_t[]>(bufferSize_), 0, 0, false, {}});
  }
}

ReadAhead::~ReadAhead() = default;

void ReadAhead::give(Chunk chunk) {
  chunk.offset = start_ + given_ * bufferSize_;
  Relay& relay = *relays_[given_ % relays_.size()];
  ++given_;
  relay.give(std::move(chunk));
}

bool ReadAhead::fillAt(PositionedSource& upstream, Chunk& chunk) {
  chunk.size = 0;
  chunk.error = base::Error();
  while (chunk.size < bufferSize_) {
    base::Result<size_t> got = upstream.readAt(
        chunk.offset + chunk.size, {chunk.data.get() + chunk.size, bufferSize_ - chunk.size});
    if (!got) {
      chunk.error = got.error();
      break;
    }
    if (*got == 0) break;
    chunk.size += *got;
  }
  // Whatever a short block's neighbour after it holds, the stream ends here.
  chunk.last = chunk.size < bufferSize_;
  return !chunk.last;
}

base::Result<std::span<const uint8_t>> ReadAhead::next(size_t maxBytes) {
  if (!over_ && lentFrom_ == lent_.size) {
    if (lent_.last) {
      over_ = true;
    } else {
      // The buffer lent last is done with: back to the threads.
      if (lent_.data) give(std::move(lent_));
      std::optional<Chunk> chunk = relays_[taken_ % relays_.size()]->take();
      ++taken_;
      lent_ = chunk ? std::move(*chunk) : Chunk{nullptr, 0, 0, true, {}};
      lentFrom_ = 0;
      over_ = lent_.last && lent_.size == 0;
    }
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
