// read_ahead_source_test.cpp - what FFmpeg reads through the source is the
// file's bytes, in order, after any seek, up to the end or a failed read.
#include "kdffmpeg/read_ahead_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace kd::kdffmpeg {
namespace {

namespace fs = std::filesystem;

// Bytes whose value depends on their offset, so that a block read at the
// wrong place shows.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return bytes;
}

// Reads up to `size` bytes as FFmpeg's demuxers do; empty at the end.
std::string ReadThrough(AVIOContext* io, size_t size) {
  std::string bytes(size, '\0');
  const int got =
      avio_read(io, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(size));
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return bytes;
}

// A file in memory read in small blocks, so that reads and seeks cross many
// of them and FFmpeg's own buffer holds only a few.
class ReadAheadSourceTest : public ::testing::Test {
 protected:
  static constexpr size_t kBlock = 10000;

  std::unique_ptr<ReadAheadSource> Source(uint64_t failFrom = UINT64_MAX) {
    return std::make_unique<ReadAheadSource>(
        file_.size(),
        [this, failFrom](uint64_t offset, uint8_t* data, size_t size) -> base::Result<size_t> {
          if (offset + size > failFrom) return base::Error::Fail("the disk is gone");
          if (offset >= file_.size()) return size_t{0};
          const size_t count = std::min<size_t>(size, file_.size() - offset);
          std::memcpy(data, file_.data() + offset, count);
          return count;
        },
        kBlock);
  }

  const std::string file_ = Pattern(300007);
};

TEST_F(ReadAheadSourceTest, SeeksThenReadsGiveTheFileBytes) {
  auto source = Source();
  AVIOContext* io = source->Io();
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(avio_size(io), static_cast<int64_t>(file_.size()));
  struct Step {
    int64_t offset;
    bool seek;  // else reads on from where the last step ended
    size_t read;
  } steps[] = {
      {0, false, 50000},      // across blocks and past FFmpeg's buffer
      {250003, true, 20000},  // far ahead
      {255000, true, 30000},  // a little back
      {5, true, 100},         // back to the start
      {0, false, 100},       {123456, true, 1},
      {299990, true, 100},                        // the last bytes, then the end
      {0, false, 100},       {400000, true, 10},  // past the end
      {299000, true, 5},                          // back from past the end
  };
  int64_t at = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.offset) + (step.seek ? " seek" : " read on"));
    if (step.seek) {
      at = avio_seek(io, step.offset, SEEK_SET);
      ASSERT_EQ(at, step.offset);
    }
    const std::string expected =
        at < static_cast<int64_t>(file_.size()) ? file_.substr(at, step.read) : "";
    EXPECT_EQ(ReadThrough(io, step.read), expected);
    at += static_cast<int64_t>(expected.size());
    EXPECT_EQ(expected.size() < step.read, avio_feof(io) != 0);
  }
  EXPECT_TRUE(source->ReadFailure().ok());
}

TEST_F(ReadAheadSourceTest, AFailedReadEndsReadingWithItsTextUntilASeek) {
  auto source = Source(123000);
  AVIOContext* io = source->Io();
  ASSERT_NE(io, nullptr);
  // Every whole block before the failing one comes through.
  EXPECT_EQ(ReadThrough(io, file_.size()), file_.substr(0, 120000));
  EXPECT_EQ(avio_read(io, std::vector<unsigned char>(100).data(), 100),
            ReadAheadSource::kReadFailed);
  EXPECT_EQ(source->ReadFailure().text(), "the disk is gone");
  ASSERT_EQ(avio_seek(io, 7, SEEK_SET), 7);
  EXPECT_EQ(ReadThrough(io, 1000), file_.substr(7, 1000));
}

TEST_F(ReadAheadSourceTest, ReadsRunOnlySoFarFromWhereTheyStart) {
  auto source = Source();
  AVIOContext* io = source->Io();
  ASSERT_NE(io, nullptr);
  source->LimitReadRun(50000);
  EXPECT_EQ(ReadThrough(io, 80000), file_.substr(0, 50000));
  EXPECT_TRUE(source->OverLimit());
  // A seek far away starts a new run there, as libavformat's look at a
  // file's last times does.
  source->LimitReadRun(50000);
  ASSERT_EQ(avio_seek(io, 200000, SEEK_SET), 200000);
  EXPECT_EQ(ReadThrough(io, 40000), file_.substr(200000, 40000));
  EXPECT_FALSE(source->OverLimit());
  EXPECT_EQ(ReadThrough(io, 40000), file_.substr(240000, 10000));
  EXPECT_TRUE(source->OverLimit());
  // Without a bound, all of it.
  source->LimitReadRun(0);
  ASSERT_EQ(avio_seek(io, 0, SEEK_SET), 0);
  EXPECT_EQ(ReadThrough(io, file_.size()), file_);
  EXPECT_FALSE(source->OverLimit());
}

// Equal bytes, or where they first differ: whole files make unreadable diffs.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  const auto [at, ignored] =
      std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  return ::testing::AssertionFailure() << got.size() << " bytes, expected " << expected.size()
                                       << ", first difference at " << (at - got.begin());
}

// Lends until the file's end or a failure; no piece is more than a block.
struct Lent {
  std::string bytes;
  base::Error failure;
};
Lent LendToTheEnd(ReadAheadSource& source, size_t block) {
  Lent lent;
  for (;;) {
    auto piece = source.Lend();
    if (!piece) {
      lent.failure = piece.error();
      return lent;
    }
    if (piece->empty()) return lent;
    EXPECT_LE(piece->size(), block);
    lent.bytes.append(reinterpret_cast<const char*>(piece->data()), piece->size());
  }
}

TEST_F(ReadAheadSourceTest, LendsTheFileInOrderThenNothing) {
  auto source = Source();
  const Lent lent = LendToTheEnd(*source, kBlock);
  EXPECT_TRUE(lent.failure.ok()) << lent.failure.text();
  EXPECT_TRUE(SameBytes(lent.bytes, file_));
  // The end stays the end.
  for (int i = 0; i < 2; ++i) {
    auto piece = source->Lend();
    ASSERT_TRUE(piece.ok()) << piece.error().text();
    EXPECT_TRUE(piece->empty());
  }
}

TEST_F(ReadAheadSourceTest, LendsTheBytesBeforeAFailedReadThenItsText) {
  auto source = Source(123000);
  const Lent lent = LendToTheEnd(*source, kBlock);
  EXPECT_TRUE(SameBytes(lent.bytes, file_.substr(0, 120000)));
  EXPECT_EQ(lent.failure.text(), "the disk is gone");
  // Until a seek, which reads again.
  auto again = source->Lend();
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().text(), "the disk is gone");
  source->SeekTo(7);
  auto piece = source->Lend();
  ASSERT_TRUE(piece.ok()) << piece.error().text();
  EXPECT_TRUE(SameBytes(std::string(reinterpret_cast<const char*>(piece->data()), piece->size()),
                        file_.substr(7, kBlock)));
}

TEST_F(ReadAheadSourceTest, LendsFromWhereItSeeksAfterReadingOrLending) {
  struct Case {
    const char* name;
    size_t readThroughIo;  // bytes read through the context first, as probing does
    int piecesLent;        // pieces lent first
    uint64_t seekTo;
  } cases[] = {
      {"start, after lending", 0, 3, 0},
      {"start, after a short probe", 100, 0, 0},
      {"start, after a probe across blocks", 50000, 0, 0},
      {"start, after a probe and lending", 50000, 2, 0},
      {"start, after lending to the end", 0, 40, 0},
      {"inside a block behind", 0, 5, 12345},
      {"inside the block at hand", 25000, 0, 20001},
      {"far ahead", 100, 0, 250003},
      {"the end", 0, 1, 300007},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = Source();
    EXPECT_EQ(ReadThrough(source->Io(), c.readThroughIo), file_.substr(0, c.readThroughIo));
    for (int i = 0; i < c.piecesLent; ++i) ASSERT_TRUE(source->Lend().ok());
    source->SeekTo(c.seekTo);
    const Lent lent = LendToTheEnd(*source, kBlock);
    EXPECT_TRUE(lent.failure.ok()) << lent.failure.text();
    EXPECT_TRUE(SameBytes(lent.bytes, file_.substr(c.seekTo)));
  }
}

TEST(ReadAheadFileTest, ReadsTheFileInWholeBlocksAndNamesAMissingOne) {
  const fs::path path =
      fs::temp_directory_path() / ("kdffmpeg-read-ahead-" + std::to_string(std::random_device()()));
  // Ending inside a block, and on a block's end.
  for (size_t size : {2 * ReadAheadSource::kBlockBytes + 12345, 2 * ReadAheadSource::kBlockBytes}) {
    SCOPED_TRACE(size);
    const std::string file = Pattern(size);
    std::ofstream(path, std::ios::binary) << file;
    auto source = ReadAheadSource::OpenFile(path.string());
    ASSERT_TRUE(source.ok()) << source.error().text();
    AVIOContext* io = (*source)->Io();
    EXPECT_EQ(avio_size(io), static_cast<int64_t>(file.size()));
    std::string read;
    for (std::string piece; !(piece = ReadThrough(io, 65536)).empty();) read += piece;
    EXPECT_EQ(read, file);
    EXPECT_TRUE(avio_feof(io));
    ASSERT_EQ(avio_seek(io, ReadAheadSource::kBlockBytes - 3, SEEK_SET),
              static_cast<int64_t>(ReadAheadSource::kBlockBytes - 3));
    EXPECT_EQ(ReadThrough(io, 100), file.substr(ReadAheadSource::kBlockBytes - 3, 100));
  }
  fs::remove(path);
  auto missing = ReadAheadSource::OpenFile(path.string());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(), std::strerror(ENOENT));
}

}  // namespace
}  // namespace kd::kdffmpeg
