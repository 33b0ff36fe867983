// carry_reader.cpp - the carry buffer and the read loop.
#include "converter/carry_reader.h"

#include <algorithm>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define KD_POISON_SPARE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KD_POISON_SPARE 1
#endif
#endif
#ifdef KD_POISON_SPARE
#include <sanitizer/asan_interface.h>
#endif

namespace kd::converter {

namespace {

// Marks the bytes as poisoned for AddressSanitizer, so any load or store to them is reported;
// without sanitizer support the body is empty and the call costs nothing.
void poison([[maybe_unused]] const uint8_t* from, [[maybe_unused]] size_t n) {
#ifdef KD_POISON_SPARE
  ASAN_POISON_MEMORY_REGION(from, n);
#endif
}

void unpoison([[maybe_unused]] const uint8_t* from, [[maybe_unused]] size_t n) {
#ifdef KD_POISON_SPARE
  ASAN_UNPOISON_MEMORY_REGION(from, n);
#endif
}

}  // namespace

// make_unique_for_overwrite leaves the bytes uninitialised, and the whole capacity starts poisoned
// because nothing is held yet.
CarryBuffer::CarryBuffer(size_t capacity)
    : data_(std::make_unique_for_overwrite<uint8_t[]>(capacity)), capacity_(capacity) {
  poison(data_.get(), capacity_);
}

// The whole array is unpoisoned before it is freed, leaving it as it was when allocated.
CarryBuffer::~CarryBuffer() { unpoison(data_.get(), capacity_); }

// Only the room that changes hands is (un)poisoned, so small reads stay cheap.
std::span<uint8_t> CarryBuffer::prepare(size_t n) {
  // Grows when the spare room is short: at least doubling, or exactly enough if more is asked.
  // With capacity 8, size 6 and n 5, the spare is 2, so the new capacity is max(16, 11) = 16.
  if (capacity_ - size_ < n) {
    const size_t capacity = std::max(capacity_ * 2, size_ + n);
    auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    std::memcpy(grown.get(), data_.get(), size_);
    unpoison(data_.get(), capacity_);
    data_ = std::move(grown);
    capacity_ = capacity;
    // Only the room past the copied contents is poisoned; the first size_ bytes stay readable.
    poison(data_.get() + size_, capacity_ - size_);
  }
  unpoison(data_.get() + size_, n);
  prepared_ = n;
  return {data_.get() + size_, n};
}

void CarryBuffer::commit(size_t n) {
  // Prepared room that was not committed goes back to poisoned; n must be at most the amount
  // prepared, or the length underflows.
  poison(data_.get() + size_ + n, prepared_ - n);
  size_ += n;
  prepared_ = 0;
}

void CarryBuffer::dropFront(size_t n) {
  // memmove because source and destination overlap whenever n < size_; n must not exceed size_.
  std::memmove(data_.get(), data_.get() + n, size_ - n);
  size_ -= n;
  poison(data_.get() + size_, n);
}

base::Error readCarried(ByteSource& source, const CarryLayout& layout, const CarryScan& scan) {
  CarryBuffer carry(layout.capacity);
  uint64_t total = 0;
  for (;;) {
    // The last read asks only for what remains under readLimit: with readSize 65536, readLimit
    // 100000 and total 65536, want is 34464.
    const size_t want =
        static_cast<size_t>(std::min<uint64_t>(layout.readSize, layout.readLimit - total));
    base::Result<size_t> got = source.read(carry.prepare(want));
    // With readErrorEnds, a failed read is taken as a zero-byte read, which makes this pass the
    // final one.
    if (!got && !layout.readErrorEnds) return got.error();
    const size_t n = got ? *got : 0;
    carry.commit(n);
    total += n;
    const bool final = n == 0 || total >= layout.readLimit;
    base::Result<ScanStep> step = scan(carry.bytes(), final);
    if (!step) return step.error();
    if (final || step->done) return {};
    const size_t size = carry.size();
    // A frame the scan is still waiting on is kept from its start, even when that is more than
    // tailKeep bytes.
    size_t from = step->waiting;
    if (from == ScanStep::kNone) {
      // Otherwise at most tailKeep bytes stay, and nothing before resume: with size 100 and
      // tailKeep 30, resume 50 gives 70 and resume 80 gives 80.
      from = std::max(step->resume, size > layout.tailKeep ? size - layout.tailKeep : 0);
    }
    carry.dropFront(std::min(from, size));
  }
}

}  // namespace kd::converter
