// Tests of the bounded byte reader and the carry read loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/byte_reader.h"
#include "converter/byte_source.h"
#include "converter/carry_reader.h"
#include "tests/support/bytes.h"

namespace kd::converter {
namespace {

using test_support::Bytes;

TEST(ByteReaderTest, ReadsAdvanceOnlyWhenTheBytesAreThere) {
  const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFE, 0xFF, 0x7F};
  ByteReader r(bytes);
  EXPECT_EQ(r.u8(), 0x01);
  EXPECT_EQ(r.le16(), 0x0302);
  EXPECT_EQ(r.le32(), 0x07060504u);
  EXPECT_EQ(r.offset(), 7u);
  EXPECT_EQ(r.le64(), std::nullopt);  // 4 left: nothing read, nothing moved
  EXPECT_EQ(r.offset(), 7u);
  EXPECT_EQ(r.be16(), 0x08FE);
  EXPECT_FALSE(r.skip(3));
  EXPECT_EQ(r.remaining(), 2u);
  EXPECT_EQ(r.take(3), std::nullopt);
  EXPECT_EQ(r.les32(), std::nullopt);
  EXPECT_EQ(r.le16(), 0x7FFF);
  EXPECT_EQ(r.u8(), std::nullopt);

  const ByteReader whole(bytes);
  EXPECT_EQ(whole.at(8).les32(), std::nullopt);
  EXPECT_EQ(whole.at(6).les32(), static_cast<int32_t>(0xFFFE0807));
  EXPECT_EQ(whole.at(11).remaining(), 0u);
  EXPECT_EQ(whole.at(12).remaining(), 0u);  // beyond the end: empty, never past it
  EXPECT_EQ(whole.at(3).le64(), 0x7FFFFE0807060504u);
}

// A scan that takes "frames" of the form '<' n bytes '>' and reports the bytes
// it was given, so the carrying shows.
struct FrameScan {
  std::vector<std::string> frames;
  std::vector<size_t> sizes;  // of the carried bytes at each scan

  base::Result<ScanStep> operator()(std::span<const uint8_t> b, bool final) {
    sizes.push_back(b.size());
    size_t pos = 0;
    while (pos < b.size()) {
      if (b[pos] != '<') {
        ++pos;
        continue;
      }
      size_t end = pos + 1;
      while (end < b.size() && b[end] != '>') ++end;
      if (end == b.size()) {
        if (!final) return ScanStep{.resume = pos, .waiting = pos};
        break;
      }
      frames.emplace_back(b.begin() + static_cast<ptrdiff_t>(pos) + 1,
                          b.begin() + static_cast<ptrdiff_t>(end));
      pos = end + 1;
    }
    return ScanStep{.resume = pos};
  }
};

TEST(CarryReaderTest, CutFramesWaitAndTailsStayBounded) {
  const std::string text = "<ab>..........<cdefghij>....<kl";
  const Bytes bytes(text.begin(), text.end());
  const CarryLayout layout{.readSize = 5, .capacity = 8, .tailKeep = 3};
  FrameScan scan;
  MemorySource source(bytes);
  ASSERT_FALSE(readCarried(source, layout, std::ref(scan)));
  EXPECT_EQ(scan.frames, (std::vector<std::string>{"ab", "cdefghij"}));
  // A cut frame is carried whole, however long: "<cdefghij>." at once.
  EXPECT_EQ(scan.sizes, (std::vector<size_t>{5, 5, 5, 6, 11, 5, 3, 3}));

  // What a scan leaves unclaimed is cut to the last 3 bytes.
  std::vector<size_t> sizes;
  MemorySource unclaimed(bytes);
  ASSERT_FALSE(readCarried(unclaimed, layout, [&](std::span<const uint8_t> b, bool) {
    sizes.push_back(b.size());
    return base::Result<ScanStep>(ScanStep{});
  }));
  EXPECT_EQ(sizes, (std::vector<size_t>{5, 8, 8, 8, 8, 8, 4, 3}));

  // The limit ends the reading, and the scan that reaches it is final.
  FrameScan limited;
  MemorySource again(bytes);
  ASSERT_FALSE(readCarried(again, {.readSize = 4, .capacity = 4, .tailKeep = 64, .readLimit = 6},
                           std::ref(limited)));
  EXPECT_EQ(limited.frames, (std::vector<std::string>{"ab"}));
  EXPECT_EQ(limited.sizes, (std::vector<size_t>{4, 2}));  // the second read shortened
}

class FailingSource final : public ByteSource {
 public:
  base::Result<size_t> read(std::span<uint8_t>) override { return base::Error::Fail("broken"); }
};

TEST(CarryReaderTest, ReadErrorsFailUnlessTheyEndTheInput) {
  FailingSource source;
  FrameScan scan;
  EXPECT_EQ(readCarried(source, {.readSize = 4, .capacity = 4}, std::ref(scan)),
            base::Error::Fail("broken"));
  EXPECT_TRUE(scan.sizes.empty());
  EXPECT_FALSE(
      readCarried(source, {.readSize = 4, .capacity = 4, .readErrorEnds = true}, std::ref(scan)));
  EXPECT_EQ(scan.sizes, (std::vector<size_t>{0}));  // one final scan of nothing
}

}  // namespace
}  // namespace kd::converter
