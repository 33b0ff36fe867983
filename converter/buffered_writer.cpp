// buffered_writer.cpp - the write-behind thread and the hand-off of buffers.
#include "converter/buffered_writer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace kd::converter {

// Zero sizes become 1 so the fill loop in write always advances. The relay's capacity equals
// bufferCount_, the most buffers take ever makes, so give never waits.
BufferedWriter::BufferedWriter(base::File& file, WriteBehindLayout layout)
    : file_(file),
      bufferSize_(std::max<size_t>(layout.bufferSize, 1)),
      bufferCount_(std::max<size_t>(layout.bufferCount, 1)),
      relay_(bufferCount_, [this](Buffer& buffer) { return drain(buffer); }) {}

BufferedWriter::~BufferedWriter() = default;

// Runs on the relay's thread. After the first failure, later buffers go back unwritten. It always
// returns true, so the thread keeps taking buffers until the relay stops.
bool BufferedWriter::drain(Buffer& buffer) {
  if (!failed_.load(std::memory_order_acquire)) {
    if (base::Error err = file_.Write({buffer.data.get(), buffer.size})) {
      error_ = std::move(err);
      // The release store comes after error_ is set, so an acquire load that sees true in write or
      // flush also sees the error.
      failed_.store(true, std::memory_order_release);
    }
  }
  // Empties the buffer so the caller refills it from the start.
  buffer.size = 0;
  return true;
}

BufferedWriter::Buffer BufferedWriter::take() {
  if (!spare_.empty()) {
    Buffer buffer = std::move(spare_.back());
    spare_.pop_back();
    return buffer;
  }
  // One the thread is done with, before making another.
  if (inFlight_ > 0) {
    // Reusing a buffer the thread has finished is tried before allocating, so memory grows only
    // while every buffer is still busy.
    if (std::optional<Buffer> back = relay_.tryTake()) {
      --inFlight_;
      return std::move(*back);
    }
  }
  if (allocated_ < bufferCount_) {
    ++allocated_;
    return Buffer{std::make_unique_for_overwrite<uint8_t[]>(bufferSize_), 0};
  }
  // All are with the thread: wait for the oldest.
  std::optional<Buffer> back = relay_.take();
  --inFlight_;
  return back ? std::move(*back)
              : Buffer{std::make_unique_for_overwrite<uint8_t[]>(bufferSize_), 0};
}

void BufferedWriter::handOff() {
  // The exchange leaves filling_ without data, so the next write calls take for another buffer.
  relay_.give(std::exchange(filling_, Buffer{}));
  ++inFlight_;
}

base::Error BufferedWriter::write(std::span<const uint8_t> bytes) {
  if (failed_.load(std::memory_order_acquire)) return error_;
  while (!bytes.empty()) {
    if (!filling_.data) filling_ = take();
    // For example, with 256 KiB buffers, 200 KiB already filled and 100 KiB to write, 56 KiB fills
    // this buffer and it is handed off. The other 44 KiB go into the next buffer.
    const size_t n = std::min(bytes.size(), bufferSize_ - filling_.size);
    std::memcpy(filling_.data.get() + filling_.size, bytes.data(), n);
    filling_.size += n;
    bytes = bytes.subspan(n);
    if (filling_.size == bufferSize_) handOff();
  }
  return {};
}

base::Error BufferedWriter::flush() {
  if (filling_.size > 0) handOff();
  // Waits for every buffer in flight, so the file holds all bytes before the error check. The
  // buffers are kept as spares for later writes.
  for (; inFlight_ > 0; --inFlight_) {
    std::optional<Buffer> back = relay_.take();
    if (back) spare_.push_back(std::move(*back));
  }
  if (failed_.load(std::memory_order_acquire)) return error_;
  return {};
}

}  // namespace kd::converter
