// Tests of the read-ahead and the write-behind writer: what the threads hand
// over arrives whole and in order, errors arrive where they happened, and
// destruction stops a thread in the middle of its work.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

TEST(ReadAheadTest, DeliversTheFileWholeThroughAnyBuffersAndTheEndOnce) {
  test_support::ScratchDir dir;
  for (const Layouts& layout : kLayouts) {
    SCOPED_TRACE(layout.bufferSize);
    const Bytes bytes = pattern(sizeFor(layout, 3 * kIOBufferSize + 5));
    const std::string path = dir.write("input", bytes);
    base::Result<base::File> file = base::File::Open(path);
    ASSERT_TRUE(file.ok());
    FileSource upstream(*file);
    ReadAhead ahead(upstream, {layout.bufferSize, layout.bufferCount});
    Bytes got;
    constexpr size_t kAsks[] = {1, 13, 4096, 65539};
    for (size_t i = 0;; ++i) {
      const size_t ask = kAsks[i % std::size(kAsks)];
      base::Result<std::span<const uint8_t>> lent = ahead.next(ask);
      ASSERT_TRUE(lent.ok()) << lent.error().text();
      ASSERT_LE(lent->size(), ask);
      if (lent->empty()) break;
      got.insert(got.end(), lent->begin(), lent->end());
    }
    EXPECT_EQ(got, bytes);
    // The end stays the end, without another read of the file.
    for (int again = 0; again < 2; ++again) {
      base::Result<std::span<const uint8_t>> lent = ahead.next(5);
      ASSERT_TRUE(lent.ok());
      EXPECT_TRUE(lent->empty());
    }
  }
}

// The bytes of `bytes`, in reads of at most 5, and then a failure.
class FailingAfter final : public ByteSource {
 public:
  explicit FailingAfter(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  base::Result<size_t> read(std::span<uint8_t> out) override {
    if (bytes_.empty()) return base::Error::Fail("read input: Input/output error");
    const size_t n = std::min({out.size(), bytes_.size(), size_t{5}});
    std::copy_n(bytes_.begin(), n, out.begin());
    bytes_ = bytes_.subspan(n);
    return n;
  }

 private:
  std::span<const uint8_t> bytes_;
};

TEST(ReadAheadTest, AReadErrorArrivesAfterTheBytesBeforeIt) {
  const Bytes bytes = pattern(1000);
  for (const Layouts& layout : kLayouts) {
    SCOPED_TRACE(layout.bufferSize);
    FailingAfter upstream(bytes);
    ReadAhead ahead(upstream, {layout.bufferSize, layout.bufferCount});
    Bytes got(bytes.size());
    base::Result<size_t> before = readFull(ahead, got);
    ASSERT_TRUE(before.ok()) << before.error().text();
    EXPECT_EQ(*before, bytes.size());
    EXPECT_EQ(got, bytes);
    uint8_t more[8];
    for (int again = 0; again < 2; ++again) {
      base::Result<size_t> after = ahead.read(more);
      EXPECT_EQ(after.error(), base::Error::Fail("read input: Input/output error"));
    }
  }
}

// Endless bytes, so the thread is always in the middle of its work.
class Endless final : public ByteSource {
 public:
  base::Result<size_t> read(std::span<uint8_t> out) override {
    for (uint8_t& b : out) b = next_++;
    return out.size();
  }

 private:
  uint8_t next_ = 0;
};

TEST(ReadAheadTest, DestructionStopsTheThreadMidWork) {
  for (const Layouts& layout : kLayouts) {
    SCOPED_TRACE(layout.bufferSize);
    Endless upstream;
    { ReadAhead untouched(upstream, {layout.bufferSize, layout.bufferCount}); }
    ReadAhead ahead(upstream, {layout.bufferSize, layout.bufferCount});
    uint8_t some[3000];
    ASSERT_EQ(readFull(ahead, some).value(), sizeof some);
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
