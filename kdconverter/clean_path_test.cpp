// clean_path_test.cpp - the platform's path join and cleaning.
#include "kdconverter/clean_path.h"

#include <gtest/gtest.h>

#include "base/path.h"
#include "kdconverter/expected_path.h"

namespace kd::app {
namespace {

// Expected values are written with "/" and passed through withSystemSeparators, so one table
// serves every system. "/a/../.." gives "/" because a ".." above a root is dropped. "a/../../b"
// gives "../b" because a ".." at the start of a relative path is kept.
TEST(CleanPath, SeparatorsDotsAndVolumes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", "."},
      {"a//b", "a/b"},
      {"a\\b/c", "a/b/c"},
      {"a/./b/", "a/b"},
      {"a/b/../c", "a/c"},
      {"a/..", "."},
      {"../a", "../a"},
      {"a/../../b", "../b"},
      {"/..", "/"},
      {"/a/../..", "/"},
      {"C:\\Videos\\\\out\\", "C:/Videos/out"},
      {"C:\\..\\x", "C:/x"},
      {"C:x", "C:x"},
      {"\\\\server\\share\\a\\..\\b", "//server/share/b"},
      {"\\\\server\\share", "//server/share"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(cleanPath(c.in), withSystemSeparators(c.out));
  }
}

// The "" and "a.mp4" case shows that an empty part adds no leading separator. Two empty parts give
// "", not ".".
TEST(JoinPath, OneSeparatorAndEmptyPartsLeftOut) {
  EXPECT_EQ(joinAndClean("C:\\out\\", "a.mp4"), withSystemSeparators("C:/out/a.mp4"));
  EXPECT_EQ(joinAndClean("/out/x/..", "a.mp4"), withSystemSeparators("/out/a.mp4"));
  EXPECT_EQ(joinAndClean("", "a.mp4"), "a.mp4");
  EXPECT_EQ(joinAndClean("dir", ""), "dir");
  EXPECT_EQ(joinAndClean("", ""), "");
}

}  // namespace
}  // namespace kd::app
