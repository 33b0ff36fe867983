// host_files_test.cpp - positioned reads of a file on each system.
#include "kdffmpeg/host_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace kd::kdffmpeg {
namespace {

namespace fs = std::filesystem;

TEST(PositionedFileTest, ReadsAtAnyOffsetUpToTheEnd) {
  // The random number in the name keeps separate runs from sharing one file.
  const fs::path path =
      fs::temp_directory_path() / ("kdffmpeg-host-files-" + std::to_string(std::random_device()()));
  const std::string text = "0123456789abcdef";
  std::ofstream(path, std::ios::binary) << text;
  {
    auto file = PositionedFile::Open(path.string());
    ASSERT_TRUE(file.ok()) << file.error().text();
    EXPECT_EQ(file->Size(), text.size());
    struct Case {
      uint64_t offset;
      size_t size;
      std::string expected;
    } cases[] = {{10, 4, "abcd"}, {0, 3, "012"}, {12, 100, "cdef"}, {16, 4, ""}, {1000, 4, ""}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.offset);
      std::string bytes(c.size, '\0');
      auto got = file->ReadAt(c.offset, reinterpret_cast<uint8_t*>(bytes.data()), c.size);
      ASSERT_TRUE(got.ok()) << got.error().text();
      // The buffer is trimmed to ReadAt's count, so only the bytes actually read are compared.
      bytes.resize(*got);
      EXPECT_EQ(bytes, c.expected);
    }
  }
  // Once the file is removed, Open must fail and still carry a non-empty system text.
  fs::remove(path);
  auto missing = PositionedFile::Open(path.string());
  ASSERT_FALSE(missing.ok());
  EXPECT_FALSE(missing.error().text().empty());
}

}  // namespace
}  // namespace kd::kdffmpeg
