// background_writer_test.cpp - bytes land as if written directly, and a
// failed write is reported.
#include "kdffmpeg/background_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace kd::kdffmpeg {
namespace {

namespace fs = std::filesystem;

// Byte i is (i * 31 + seed) mod 256, so each seed gives different contents and a misplaced piece
// shows; with seed 1, bytes 0, 1 and 9 are 1, 32 and 24.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + seed);
  return bytes;
}

TEST(BackgroundWriterTest, SeeksAndWritesKeepTheirOrder) {
  const fs::path path = fs::temp_directory_path() /
                        ("kdffmpeg-background-writer-" + std::to_string(std::random_device()()));
  std::vector<uint8_t> expected = Pattern(3 * 1024 * 1024 + 17, 1);
  const std::vector<uint8_t> patch = Pattern(600 * 1024, 7);  // larger than one file write
  const std::vector<uint8_t> tail = Pattern(5000, 9);
  {
    auto writer = BackgroundWriter::Open(path.string(), "out.mp4");
    ASSERT_TRUE(writer.ok()) << writer.error().text();
    AVIOContext* io = (*writer)->Context();
    // Over 3 MiB goes through the context's buffers, so several full ones may still be queued for
    // the thread when the seek below comes.
    avio_write(io, expected.data(), static_cast<int>(expected.size()));
    // Back over what is still queued, the way the muxer patches its header.
    ASSERT_EQ(avio_seek(io, 100, SEEK_SET), 100);
    avio_write(io, patch.data(), static_cast<int>(patch.size()));
    const auto end = static_cast<int64_t>(expected.size());
    // The patch ends at byte 100 + 614400, inside what was written, so seeking to the old end puts
    // the tail right after it.
    ASSERT_EQ(avio_seek(io, end, SEEK_SET), end);
    avio_write(io, tail.data(), static_cast<int>(tail.size()));
    // Close must come before the file is read back: only then is everything queued written.
    ASSERT_FALSE((*writer)->Close());
  }
  // The file should equal these same edits done in memory.
  std::copy(patch.begin(), patch.end(), expected.begin() + 100);
  expected.insert(expected.end(), tail.begin(), tail.end());
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(written == expected) << "sizes " << written.size() << " and " << expected.size();
  fs::remove(path);
}

TEST(BackgroundWriterTest, FailedWriteIsTheResult) {
  // /dev/full opens, but every write fails with ENOSPC, so Close reports the thread's failure.
  auto writer = BackgroundWriter::Open("/dev/full", "out.mp4");
  ASSERT_TRUE(writer.ok()) << writer.error().text();
  const std::vector<uint8_t> bytes = Pattern(1024 * 1024, 3);
  avio_write((*writer)->Context(), bytes.data(), static_cast<int>(bytes.size()));
  const base::Error err = (*writer)->Close();
  ASSERT_TRUE(err);
  // rfind from 0 tests that the message begins with this prefix.
  EXPECT_EQ(err.text().rfind("cannot write out.mp4: ", 0), 0u) << err.text();
  EXPECT_NE(err.text().find("No space left on device"), std::string::npos) << err.text();
}

}  // namespace
}  // namespace kd::kdffmpeg
