// Tests of the read-ahead and the write-behind writer: what the threads hand
// over arrives whole and in order, errors (and, for positioned reads, a cut)
// arrive where they happened, and destruction stops the threads in the
// middle of their work.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/file.h"
#include "converter/buffered_writer.h"
#include "converter/byte_source.h"
#include "converter/read_ahead.h"
#include "tests/support/bytes.h"
#include "tests/support/scratch_dir.h"

namespace kd::converter {
namespace {

using test_support::Bytes;

Bytes pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 131 + i / 251);
  return bytes;
}

struct Layouts {
  size_t bufferSize;
  size_t bufferCount;
};
constexpr Layouts kLayouts[] = {{3, 1}, {7, 2}, {4096, 3}, {kIOBufferSize, 4}};

// Enough bytes for about a thousand hand-overs at most, so tiny buffers stay quick.
size_t sizeFor(const Layouts& layout, size_t most) {
  return std::min(most, layout.bufferSize * 1000 + 123);
}

struct Drained {
  Bytes bytes;
  base::Error error;  // what ended them, if not the end
};

// Everything `ahead` lends, in asks of changing sizes, up to the end or an
// error; then the end (or the error) stays as it was.
Drained drain(ReadAhead& ahead) {
  Drained got;
  constexpr size_t kAsks[] = {1, 13, 4096, 65539};
  for (size_t i = 0;; ++i) {
    const size_t ask = kAsks[i % std::size(kAsks)];
    base::Result<std::span<const uint8_t>> lent = ahead.next(ask);
    if (!lent.ok()) {
      got.error = lent.error();
      break;
    }
    EXPECT_LE(lent->size(), ask);
    if (lent->empty()) break;
    got.bytes.insert(got.bytes.end(), lent->begin(), lent->end());
  }
  for (int again = 0; again < 2; ++again) {
    base::Result<std::span<const uint8_t>> lent = ahead.next(5);
    if (got.error) {
      EXPECT_EQ(lent.error(), got.error);
    } else {
      EXPECT_TRUE(lent.ok() && lent->empty());
    }
  }
  return got;
}

// The bytes, with nothing ending them but the end.
Bytes drainWhole(ReadAhead& ahead) {
  Drained got = drain(ahead);
  EXPECT_FALSE(got.error) << got.error.text();
  return got.bytes;
}

TEST(ReadAheadTest, PositionedReadsDeliverTheFileFromTheirStartInOrder) {
  test_support::ScratchDir dir;
  for (const Layouts& layout : kLayouts) {
    SCOPED_TRACE(layout.bufferSize);
    const size_t blocks = std::min<size_t>(3, sizeFor(layout, SIZE_MAX) / layout.bufferSize);
    // Ending in a short block, on a block's boundary, or on the last byte of one.
    for (const size_t size : {blocks * layout.bufferSize + 5, blocks * layout.bufferSize,
                              (blocks + 1) * layout.bufferSize - 1}) {
      SCOPED_TRACE(size);
      const Bytes bytes = pattern(size);
      base::Result<base::File> file = base::File::Open(dir.write("input", bytes));
      ASSERT_TRUE(file.ok());
      FileSource upstream(*file);
      for (const uint64_t start : {uint64_t{0}, uint64_t{2}, uint64_t{size}, uint64_t{size + 9}}) {
        SCOPED_TRACE(start);
        ReadAhead ahead(upstream, start, {layout.bufferSize, layout.bufferCount});
        EXPECT_EQ(drainWhole(ahead),
                  Bytes(bytes.begin() + std::min<size_t>(start, size), bytes.end()));
      }
    }
  }
}

// Bytes in memory, each read of them at most `maxRead` long, where the
// blocks of `blockSize` at even offsets come late: the threads finish out
// of order.
class LateEvenBlocks final : public PositionedSource {
 public:
  LateEvenBlocks(std::span<const uint8_t> bytes, size_t blockSize, size_t maxRead)
      : bytes_(bytes, maxRead), blockSize_(blockSize) {}
  base::Result<size_t> readAt(uint64_t offset, std::span<uint8_t> out) override {
    if (offset % blockSize_ == 0 && (offset / blockSize_) % 2 == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return bytes_.readAt(offset, out);
  }

 private:
  MemorySource bytes_;
  size_t blockSize_;
};

TEST(ReadAheadTest, PositionedReadsLendTheBlocksInOrderWhicheverIsReadFirst) {
  for (const Layouts& layout : kLayouts) {
    SCOPED_TRACE(layout.bufferSize);
    // Few blocks (each even one waits), read whole or in pieces.
    const Bytes bytes =
        pattern(std::min<size_t>(3 * kIOBufferSize + 5, layout.bufferSize * 40 + 3));
    for (const size_t maxRead : {SIZE_MAX, size_t{4000}}) {
      LateEvenBlocks upstream(bytes, layout.bufferSize, maxRead);
      ReadAhead ahead(upstream, 0, {layout.bufferSize, layout.bufferCount});
      EXPECT_EQ(drainWhole(ahead), bytes);
    }
  }
}

// The bytes of `bytes` at any offset, but for a flaw at `flawAt`: a read
// that would cross it stops short of it, one that starts there fails with
// `error` or, without one, finds the end, as a file cut there after the
// blocks beyond were read; those beyond still read well.
class FlawedAt final : public PositionedSource {
 public:
  FlawedAt(std::span<const uint8_t> bytes, uint64_t flawAt, base::Error error)
      : bytes_(bytes), flawAt_(flawAt), error_(std::move(error)) {}
  base::Result<size_t> readAt(uint64_t offset, std::span<uint8_t> out) override {
    if (offset == flawAt_) {
      if (error_) return error_;
      return size_t{0};
    }
    if (offset < flawAt_) out = out.first(std::min<uint64_t>(out.size(), flawAt_ - offset));
    return bytes_.readAt(offset, out);
  }

 private:
  MemorySource bytes_;
  uint64_t flawAt_;
  base::Error error_;
};

TEST(ReadAheadTest, PositionedReadsEndAtAFailureOrACutWithNothingAfterIt) {
  const base::Error failure = base::Error::Fail("read input: Input/output error");
  for (const Layouts& layout : kLayouts) {
    SCOPED_TRACE(layout.bufferSize);
    const size_t size = std::min<size_t>(3 * kIOBufferSize + 5, layout.bufferSize * 20 + 3);
    const Bytes bytes = pattern(size);
    const size_t b = layout.bufferSize;
    for (const size_t flawAt : {size_t{0}, size_t{1}, b - 1, b, 2 * b + 1, size - 1}) {
      for (const bool fails : {true, false}) {
        SCOPED_TRACE(testing::Message() << flawAt << (fails ? " fails" : " cut"));
        FlawedAt upstream(bytes, flawAt, fails ? failure : base::Error());
        ReadAhead ahead(upstream, 0, {layout.bufferSize, layout.bufferCount});
        const Drained got = drain(ahead);
        EXPECT_EQ(got.bytes, Bytes(bytes.begin(), bytes.begin() + flawAt));
        EXPECT_EQ(got.error, fails ? failure : base::Error());
      }
    }
  }
}

TEST(ReadAheadTest, PositionedReadsOfAFileThatShrinksEndWhereItNowEnds) {
  test_support::ScratchDir dir;
  constexpr size_t kBlock = 4096;
  const Bytes bytes = pattern(40 * kBlock);
  const std::string path = dir.write("input", bytes);
  base::Result<base::File> file = base::File::Open(path);
  ASSERT_TRUE(file.ok());
  FileSource upstream(*file);
  ReadAhead ahead(upstream, 0, {kBlock, 4});
  // Ten blocks taken: the threads have been given no block past the 13th.
  Bytes got(10 * kBlock);
  ASSERT_EQ(readFull(ahead, got).value(), got.size());
  constexpr size_t kShrunk = 20 * kBlock + 100;
  std::filesystem::resize_file(path, kShrunk);
  const Bytes rest = drainWhole(ahead);
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_EQ(got, Bytes(bytes.begin(), bytes.begin() + kShrunk));
}

// Endless bytes at every offset.
class EndlessAt final : public PositionedSource {
 public:
  base::Result<size_t> readAt(uint64_t offset, std::span<uint8_t> out) override {
    for (uint8_t& b : out) b = static_cast<uint8_t>(offset++);
    return out.size();
  }
};

TEST(ReadAheadTest, DestructionStopsTheThreadsMidWork) {
  for (const Layouts& layout : kLayouts) {
    SCOPED_TRACE(layout.bufferSize);
    uint8_t some[3000];
    EndlessAt positioned;
    { ReadAhead untouched(positioned, 0, {layout.bufferSize, layout.bufferCount}); }
    ReadAhead both(positioned, 7, {layout.bufferSize, layout.bufferCount});
    ASSERT_EQ(readFull(both, some).value(), sizeof some);
    EXPECT_EQ(some[0], 7);
    EXPECT_EQ(some[2999], static_cast<uint8_t>(3006));
  }
}

TEST(BufferedWriterTest, WritesReachTheFileWholeAndInOrder) {
  test_support::ScratchDir dir;
  // Pieces of every size class: empty, tiny, around a buffer, several buffers.
  const size_t pieces[] = {0, 1, 6, 8, 4095, 4097, 1, kIOBufferSize, 2 * kIOBufferSize + 7};
  for (const Layouts& layout : kLayouts) {
    SCOPED_TRACE(layout.bufferSize);
    const Bytes bytes = pattern(sizeFor(layout, 3 * kIOBufferSize + 12'345));
    const std::string path = dir.file("output");
    {
      base::Result<base::File> file = base::File::Create(path, base::CreateMode::kTruncate);
      ASSERT_TRUE(file.ok());
      BufferedWriter out(*file, {layout.bufferSize, layout.bufferCount});
      std::span<const uint8_t> left(bytes);
      for (size_t i = 0; !left.empty(); ++i) {
        const size_t n = std::min(left.size(), pieces[i % std::size(pieces)]);
        ASSERT_FALSE(out.write(left.first(n)));
        left = left.subspan(n);
        // A flush in the middle leaves the writer usable.
        if (i == 5) {
          ASSERT_FALSE(out.flush());
        }
      }
      ASSERT_FALSE(out.flush());
      ASSERT_FALSE(file->Close());
    }
    const std::string written = test_support::ScratchDir::read(path);
    EXPECT_TRUE(written == std::string(bytes.begin(), bytes.end()));
  }
}

TEST(BufferedWriterTest, AWriteErrorSurfacesWithItsTextFromFlushAndLaterWrites) {
  test_support::ScratchDir dir;
  const std::string path = dir.write("read-only", "x");
  // A file open only for reading refuses writes, with the system's own text.
  base::Result<base::File> probe = base::File::Open(path);
  ASSERT_TRUE(probe.ok());
  const Bytes bytes = pattern(10'000);
  const base::Error refused = probe->Write(bytes);
  ASSERT_TRUE(refused);
  for (const Layouts& layout : kLayouts) {
    SCOPED_TRACE(layout.bufferSize);
    base::Result<base::File> file = base::File::Open(path);
    ASSERT_TRUE(file.ok());
    BufferedWriter out(*file, {layout.bufferSize, layout.bufferCount});
    // Buffered writes cannot know yet; each layout here fails within them.
    (void)out.write(bytes);
    EXPECT_EQ(out.flush(), refused);
    EXPECT_EQ(out.write(bytes), refused);
    EXPECT_EQ(out.flush(), refused);
  }
}

TEST(BufferedWriterTest, DestructionStopsTheThreadMidWork) {
  test_support::ScratchDir dir;
  for (const Layouts& layout : kLayouts) {
    SCOPED_TRACE(layout.bufferSize);
    const Bytes bytes = pattern(sizeFor(layout, 8 * kIOBufferSize));
    base::Result<base::File> file =
        base::File::Create(dir.file("output"), base::CreateMode::kTruncate);
    ASSERT_TRUE(file.ok());
    BufferedWriter out(*file, {layout.bufferSize, layout.bufferCount});
    ASSERT_FALSE(out.write(bytes));
  }
}

}  // namespace
}  // namespace kd::converter
