// model_test.cpp - the file list rules on real files.
#include "kdconverter/model.h"

#include <gtest/gtest.h>

#include "base/filesystem.h"
#include "tests/support/scratch_dir.h"

namespace kd::app {
namespace {

using test_support::ScratchDir;

// Compares whole lists, so both order and duplicates are checked.
std::vector<std::string> pathsOf(const std::vector<FileItem>& files) {
  std::vector<std::string> out;
  for (const FileItem& f : files) out.push_back(f.Path);
  return out;
}

// The cases cover letter case, a dot only in a folder name (with either separator), a trailing
// space that is not trimmed here, and the empty path.
TEST(AcceptedExt, FiveExtensionsInAnyCase) {
  struct Case {
    const char* path;
    bool accepted;
  } cases[] = {
      {"a.avi", true},      {"a.RKD", true},          {"C:\\v\\a.Mp4", true},  {"/v/a.h264", true},
      {"a.H265", true},     {"a.264", false},         {"a.265", false},        {"avi", false},
      {"a.avi.txt", false}, {"dir.avi\\name", false}, {"dir.avi/name", false}, {"a.avi ", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(acceptedExt(c.path), c.accepted);
  }
}

// 1280/1024 = 1.25 is an exact binary half and prints 1.2 (tie to even); 1792/1024 = 1.75 prints
// 1.8. 1048575 stays in KB because its integer quotient is 1023.
TEST(HumanSize, UnitByIntegerDivisionThenNearestTenth) {
  struct Case {
    int64_t n;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {512, "512 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {1280, "1.2 KB"},  // 1.25: a true half goes to even
      {1792, "1.8 KB"},  // 1.75
      {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"},
      {1073741824, "1.0 GB"},
      {int64_t{1} << 40, "1.0 TB"},
      {int64_t{1} << 50, "1.0 PB"},
      {INT64_MAX, "8.0 EB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(humanSize(c.n), c.text);
  }
}

// -1 and 4 check the fallback to the waiting text in both languages.
TEST(StatusText, EachStateInBothLanguagesOthersReadWaiting) {
  struct Case {
    int status;
    const char* ru;
    const char* en;
  } cases[] = {
      {StatusWaiting, "Ожидание", "Waiting"},
      {StatusConverting, "Конвертация…", "Converting…"},
      {StatusDone, "Готов", "Ready"},
      {StatusError, "Ошибка", "Error"},
      {4, "Ожидание", "Waiting"},
      {-1, "Ожидание", "Waiting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    FileItem item;
    item.Status = static_cast<FileStatus>(c.status);
    EXPECT_EQ(item.statusText(tr(LangRU)), c.ru);
    EXPECT_EQ(item.statusText(tr(LangEN)), c.en);
  }
}

// Each test gets its own scratch folder for the files it writes.
class AddFilesTest : public ::testing::Test {
 protected:
  ScratchDir dir;
};

TEST_F(AddFilesTest, AddsExistingFilesTrimmedOnceInOrderWithTheirSize) {
  const std::string a = dir.write("a.avi", "12345");
  const std::string b = dir.write("запись.H264", std::string(3000, 'x'));
  const std::string other = dir.write("notes.txt", "x");
  // The folder carries an accepted extension, so only the folder check can reject it.
  ASSERT_FALSE(base::CreateDirectories(dir.file("folder.avi")));

  std::vector<FileItem> files;
  // Each later entry hits one skip rule in turn: padded duplicate, empty, blank, wrong extension,
  // folder, missing file.
  addFiles(files, {"  " + a + "\t", b, a, "", "   ", other, dir.file("folder.avi"),
                   dir.file("missing.mp4")});
  // Only the first, trimmed spelling of a is kept, and the order follows the input.
  ASSERT_EQ(pathsOf(files), (std::vector<std::string>{a, b}));
  EXPECT_EQ(files[0].Name, "a.avi");
  EXPECT_EQ(files[0].Size, 5);
  EXPECT_EQ(files[0].Status, StatusWaiting);
  EXPECT_EQ(files[1].Name, "запись.H264");
  EXPECT_EQ(files[1].Size, 3000);

  // Added again later: nothing changes, sizes are not re-read.
  dir.write("a.avi", "1234567890");
  // The file grew to 10 bytes, but a is skipped as already listed, and " "+b matches b once
  // trimmed.
  addFiles(files, {a, " " + b});
  EXPECT_EQ(pathsOf(files), (std::vector<std::string>{a, b}));
  EXPECT_EQ(files[0].Size, 5);
}

// Rows are compared byte for byte, not by pathKey, so the two spellings stay apart.
TEST_F(AddFilesTest, PathsDifferingInLetterCaseAreTwoRows) {
  const std::string lower = dir.write("clip.mp4", "x");
  const std::string upper = dir.write("CLIP.mp4", "x");
  std::vector<FileItem> files;
  addFiles(files, {lower, upper});
  EXPECT_EQ(pathsOf(files), (std::vector<std::string>{lower, upper}));
}

// The selection past the end is left as given, not corrected.
TEST(RemoveSelected, RemovesAndMovesTheSelection) {
  struct Case {
    const char* name;
    int rows;
    int selected;
    bool running;
    bool removed;
    int selectedAfter;
    int rowsAfter;
  } cases[] = {
      {"first of three", 3, 0, false, true, 0, 2},
      {"middle of three", 3, 1, false, true, 1, 2},
      {"last of three", 3, 2, false, true, 1, 2},
      {"only row", 1, 0, false, true, -1, 0},
      {"no selection", 3, -1, false, false, -1, 3},
      {"selection past the end", 3, 3, false, false, 3, 3},
      {"during a run", 3, 1, true, false, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FileItem> files;
    // Rows need only distinct Paths; removeSelected never touches the disk.
    for (int i = 0; i < c.rows; ++i) {
      FileItem item;
      item.Path = "row" + std::to_string(i);
      files.push_back(std::move(item));
    }
    int selected = c.selected;
    EXPECT_EQ(removeSelected(files, selected, c.running), c.removed);
    EXPECT_EQ(selected, c.selectedAfter);
    ASSERT_EQ(static_cast<int>(files.size()), c.rowsAfter);
    // Only checked when a row followed the removed one.
    if (c.removed && c.selected + 1 < c.rows) {
      // The row that followed the removed one is now selected.
      EXPECT_EQ(files[selected].Path, "row" + std::to_string(c.selected + 1));
    }
  }
}

}  // namespace
}  // namespace kd::app
