// output_name_test.cpp - the output-name rule over real files: no output
// replaces an existing file, a listed input or an earlier output of the run.
#include "kdconverter/output_name.h"

#include <gtest/gtest.h>

#include "base/filesystem.h"
#include "kdconverter/expected_path.h"
#include "tests/support/scratch_dir.h"

namespace kd::app {
namespace {

using test_support::ScratchDir;

TEST(PathKey, ComparesAsWindowsDoes) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"C:\\Видео\\clip.mp4", "c:/видео/CLIP.MP4", true},
      {"C:\\Ελληνικά\\x.avi", "C:\\ΕΛΛΗΝΙΚΆ\\X.AVI", true},
      {"C:\\Café\\a.mp4", "C:\\CAFÉ\\A.mp4", true},
      {"C:\\rec\\.\\sub\\..\\a.mp4", "C:\\rec\\\\a.mp4", true},
      {"C:\\rec\\a.mp4", "C:\\rec\\a (1).mp4", false},
      {"C:\\rec\\a.mp4", "D:\\rec\\a.mp4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(pathKey(c.a) == pathKey(c.b), c.same);
  }
}

TEST(OutputNames, FirstFreeNameInARun) {
  ScratchDir dir;
  const std::string in = dir.file("in"), out = dir.file("out");
  ASSERT_FALSE(base::CreateDirectories(in));
  ASSERT_FALSE(base::CreateDirectories(out));
  dir.write("out/taken.mp4", "x");
  dir.write("out/taken (1).mp4", "x");
  const std::string inUpper = upperCase(in);
  struct step {
    std::string input;
    std::string outputDir;
    std::string want;  // relative to the test folder
  };
  // Inputs need not exist: names are reserved as listed.
  const std::vector<step> steps = {
      {in + "/a.avi", out, "out/a.mp4"},
      {in + "/a.h264", out, "out/a (1).mp4"},         // same stem, other extension
      {in + "/../in2/a.avi", out, "out/a (2).mp4"},   // same name from another folder
      {in + "/clip.mp4", "", "in/clip (1).mp4"},      // an ".mp4" beside itself
      {in + "/b.avi", "", "in/b (1).mp4"},            // b.mp4 is a listed input
      {in + "/taken.rkd", out, "out/taken (2).mp4"},  // existing files
      {in + "/Видео.avi", out, "out/Видео.mp4"},
      {in + "/ВИДЕО.h265", out, "out/ВИДЕО (1).mp4"},  // the same name in other letter case
  };
  std::vector<std::string> listed;
  for (const step& s : steps) listed.push_back(s.input);
  listed.push_back(in + "/B.MP4");
  outputNames names(listed);
  for (const step& s : steps) {
    SCOPED_TRACE(s.input);
    EXPECT_EQ(names.next(s.input, s.outputDir), withSystemSeparators(dir.file(s.want)));
  }
}

TEST(OutputNames, TheRecordingInAFolderSpelledOtherwiseIsKept) {
  ScratchDir dir;
  ASSERT_FALSE(base::CreateDirectories(dir.file("Видео")));
  const std::string rec = dir.write("Видео/clip.mp4", "recording");
  // The output folder names the input's folder in other letters; on Windows
  // it is the same folder, here the listed input alone reserves the name.
  outputNames names({rec});
  const std::string out = names.next(rec, dir.file("видео"));
  EXPECT_EQ(pathKey(out), pathKey(dir.file("Видео/clip (1).mp4")));
}

}  // namespace
}  // namespace kd::app
