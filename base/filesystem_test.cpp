// Tests of files, folders and places, on the real file system.
#include "base/filesystem.h"

#include <gtest/gtest.h>

#include "base/environment.h"
#include "base/file.h"
#include "base/path.h"
#include "tests/support/scratch_dir.h"

namespace kd::base {
namespace {

// Each test gets a fresh scratch folder, and TearDown expects it to be removed with everything in
// it.
class FilesystemTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(root_.empty()); }
  void TearDown() override { EXPECT_FALSE(RemoveTree(root_)); }

  test_support::ScratchDir scratch_{"kd-base-test-"};
  // Members are initialized in declaration order, so root_ is read from scratch_ only after
  // scratch_ exists; swapping the two lines would read the path first.
  std::string root_ = scratch_.path();
};

TEST_F(FilesystemTest, FoldersWithParentsAndTreeRemoval) {
  // Non-ASCII names check that UTF-8 reaches the system intact, through UTF-16 on Windows.
  const std::string deep = JoinPath(root_, "Видео/2024/март");
  ASSERT_FALSE(CreateDirectories(deep));
  EXPECT_TRUE(IsDirectory(deep));
  EXPECT_FALSE(CreateDirectories(deep));  // existing is fine

  const std::string file = JoinPath(deep, "запись.bin");
  Result<File> created = File::Create(file, CreateMode::kExclusive);
  ASSERT_TRUE(created.ok()) << created.error().text();
  ASSERT_FALSE(created->Write(std::vector<uint8_t>{1, 2, 3}));
  ASSERT_FALSE(created->Close());
  EXPECT_FALSE(created->Close());  // twice is safe

  // Exclusive creation never opens an existing file; a file blocks a folder.
  Result<File> again = File::Create(file, CreateMode::kExclusive);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().text().rfind("open " + file + ": ", 0), 0u) << again.error().text();
  // A folder below a file cannot be made, because the file holds the parent's place; the call
  // returns a failure.
  EXPECT_TRUE(CreateDirectories(JoinPath(file, "sub")));

  Result<File> opened = File::Open(file);
  ASSERT_TRUE(opened.ok());
  uint8_t buffer[8];
  // The 8-byte buffer is larger than the 3-byte file, so ReadFull stops at the end and returns 3.
  Result<size_t> got = opened->ReadFull(buffer);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, 3u);
  EXPECT_EQ(*opened->Read(buffer), 0u);
  *opened = File();  // closed: Windows cannot remove an open file

  ASSERT_FALSE(RemoveTree(JoinPath(root_, "Видео")));
  EXPECT_FALSE(IsDirectory(JoinPath(root_, "Видео")));
  // The tree removal already took the file, so removing it by name fails.
  EXPECT_TRUE(RemoveFile(file));
  EXPECT_EQ(*ListDirectory(root_), std::vector<std::string>());
}

TEST_F(FilesystemTest, PositionedReadsLeaveThePositionToRewind) {
  const std::string path = JoinPath(root_, "positioned.bin");
  Result<File> created = File::Create(path, CreateMode::kTruncate);
  ASSERT_TRUE(created.ok());
  ASSERT_FALSE(created->Write(std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  uint8_t buffer[8];
  // A file open only for writing refuses, with the system's own text.
  Result<size_t> refused = created->ReadAt(0, buffer);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text().rfind("read " + path + ": ", 0), 0u) << refused.error().text();
  ASSERT_FALSE(created->Close());

  Result<File> file = File::Open(path);
  ASSERT_TRUE(file.ok());
  // Read moves the position to 2. The ReadAt calls that follow are checked against that position,
  // which Rewind later resets.
  ASSERT_EQ(*file->Read(std::span(buffer, 2)), 2u);
  EXPECT_EQ(*file->Position(), 2u);
  ASSERT_EQ(*file->ReadAt(5, std::span(buffer, 3)), 3u);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 3), (std::vector<uint8_t>{5, 6, 7}));
  // From offset 8 only 2 of the 10 bytes remain, so the count is 2 although the buffer holds 8.
  ASSERT_EQ(*file->ReadAt(8, buffer), 2u);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 2), (std::vector<uint8_t>{8, 9}));
  EXPECT_EQ(*file->ReadAt(10, buffer), 0u);
  // An offset of 2^40, far past the end, also reads 0 rather than failing.
  EXPECT_EQ(*file->ReadAt(uint64_t{1} << 40, buffer), 0u);
  // The callers rewind before reading on from the start.
  ASSERT_FALSE(file->Rewind());
  EXPECT_EQ(*file->Position(), 0u);
  ASSERT_EQ(*file->ReadFull(buffer), 8u);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8),
            (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// What a path names, a final link itself; and a file's stamp, the same
// through every name of it.
TEST_F(FilesystemTest, PathKindsAndStamps) {
  const std::string file = JoinPath(root_, "запись.bin");
  Result<File> created = File::Create(file, CreateMode::kExclusive);
  ASSERT_TRUE(created.ok());
  ASSERT_FALSE(created->Write(std::vector<uint8_t>(10, 1)));
  struct Case {
    std::string path;
    PathKind kind;
  };
  std::vector<Case> cases = {
      {file, PathKind::kRegular},
      {root_, PathKind::kOther},
      {JoinPath(root_, "нет"), PathKind::kMissing},
      {JoinPath(file, "под"), PathKind::kMissing},
#ifdef _WIN32
      {"NUL", PathKind::kOther},
#else
      {"/dev/null", PathKind::kOther},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Result<PathKind> kind = PathKindOf(c.path);
    ASSERT_TRUE(kind.ok()) << kind.error().text();
    EXPECT_EQ(*kind, c.kind);
  }
  Result<FileStamp> open = created->Stamp();
  // The path through "." is another name for the same file, so both stamps match while the file is
  // still open.
  Result<FileStamp> named = StampOf(JoinPath(JoinPath(root_, "."), "запись.bin"));
  ASSERT_TRUE(open.ok() && named.ok());
  EXPECT_EQ(*open, *named);
  EXPECT_EQ(open->size, 10u);
  // Five more bytes make the size 15; device and index stay the same, so sameFile still holds.
  ASSERT_FALSE(created->Write(std::vector<uint8_t>(5, 2)));
  Result<FileStamp> grown = StampOf(file);
  ASSERT_TRUE(grown.ok());
  EXPECT_TRUE(grown->sameFile(*open));
  EXPECT_EQ(grown->size, 15u);
  ASSERT_FALSE(created->Close());
  EXPECT_FALSE(StampOf(JoinPath(root_, "нет")).ok());
}

TEST_F(FilesystemTest, UniqueFoldersAreNew) {
  Result<std::string> a = CreateUniqueDirectory(root_, "kdconverter-xm-");
  Result<std::string> b = CreateUniqueDirectory(root_, "kdconverter-xm-");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(*a, *b);
  EXPECT_EQ(BaseName(*a).rfind("kdconverter-xm-", 0), 0u);
  // The random part adds more than 8 characters after the prefix.
  EXPECT_GT(BaseName(*a).size(), std::string_view("kdconverter-xm-").size() + 8);
  // Under a missing parent the first attempt fails with something other than a taken name, so no
  // further names are tried.
  EXPECT_FALSE(CreateUniqueDirectory(JoinPath(root_, "missing"), "x-").ok());
}

TEST_F(FilesystemTest, EnvironmentAndPlaces) {
  ASSERT_FALSE(SetEnv("KD_BASE_TEST", "значение"));
  EXPECT_EQ(GetEnv("KD_BASE_TEST"), "значение");
  ASSERT_FALSE(UnsetEnv("KD_BASE_TEST"));
  EXPECT_EQ(GetEnv("KD_BASE_TEST"), std::nullopt);

  Result<std::string> exe = ExecutablePath();
  ASSERT_TRUE(exe.ok()) << exe.error().text();
  // The running test binary's own name must appear in the returned path.
  EXPECT_NE(BaseName(*exe).find("filesystem_test"), std::string::npos) << *exe;
  EXPECT_TRUE(IsDirectory(TempDirectory()));
}

}  // namespace
}  // namespace kd::base
