// convert_wine_test.cpp - recorder files through Convert under Wine, with the
// Wine-hosted conversion library loaded as a Windows DLL.
//
// ffprobe cannot run from inside Wine, so this test leaves its MP4 files and
// a manifest in KD_E2E_OUTPUT_DIR for check_mp4.sh, which runs next.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "converter/converter.h"
#include "tests/e2e/recording_cases.h"
#include "tests/fixtures/recordings.h"
#include "tests/fixtures/sync_recordings.h"
#include "tests/support/scratch_dir.h"

namespace kd::e2e {
namespace {

namespace fs = std::filesystem;

// std::filesystem reads narrow text in the ANSI code page here; ours is UTF-8.
fs::path U8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string WindowsPath(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ConvertUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* out = std::getenv("KD_E2E_OUTPUT_DIR");
    ASSERT_NE(out, nullptr);
    root_ = WindowsPath(out);
  }

  // An emptied folder of the output root for one test.
  std::string Folder(const std::string& name) const {
    const std::string folder = root_ + "\\" + name;
    fs::remove_all(U8(folder));
    fs::create_directories(U8(folder));
    return folder;
  }

  std::string root_;
};

TEST_F(ConvertUnderWine, EveryRecordingKindConverts) {
  // A Cyrillic folder: the library gets it as UTF-8 and Wine maps it.
  const std::string folder = Folder("Папка");
  const test_support::ScratchDir inputs{"kd-e2e-wine-"};
  std::ofstream manifest(U8(root_ + "\\manifest.txt"), std::ios::binary);  // "\n" lines
  std::vector<std::string> expected;
  for (const RecordingCase& c : RecordingCases()) {
    SCOPED_TRACE(c.name);
    auto bytes = c.build();
    ASSERT_TRUE(bytes.ok()) << bytes.error().text();
    const std::string input = inputs.file(c.inputName);
    ASSERT_TRUE(fixtures::WriteBytes(input, *bytes).ok());
    const std::string output = folder + "\\" + c.name + ".mp4";
    const base::Error err = converter::Convert(input, output, c.options);
    ASSERT_FALSE(err) << err.text();
    manifest << "Папка/" << c.name << ".mp4 " << CodecName(c.video) << ' ' << SampleEntry(c.video)
             << ' ' << (c.displayAspect.empty() ? "-" : c.displayAspect) << ' '
             << (c.hasAudio ? 1 : 0) << '\n';
    expected.push_back(c.name + ".mp4");
  }
  std::sort(expected.begin(), expected.end());
  // Nothing but the finished files: no temporary file left beside them.
  EXPECT_EQ(Listing(U8(folder)), expected);
}

TEST_F(ConvertUnderWine, LibraryFailureKeepsTheExistingOutput) {
  const std::string folder = Folder("failure");
  auto bytes = fixtures::BVRecording({});
  ASSERT_TRUE(bytes.ok());
  (*bytes)[28] = 5;  // the header's audio codec: one the library cannot honour
  const std::string input = folder + "\\odd-audio.rkd";
  ASSERT_TRUE(fixtures::WriteBytes(input, *bytes).ok());
  const std::string output = folder + "\\odd-audio.mp4";
  std::ofstream(U8(output)) << "kept";

  const base::Error err = converter::Convert(input, output, {});
  EXPECT_EQ(err, base::Error::Fail("audio codec 5 is not supported"));
  {
    std::ifstream kept(U8(output));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  }
  EXPECT_EQ(Listing(U8(folder)), (std::vector<std::string>{"odd-audio.mp4", "odd-audio.rkd"}));
}

TEST_F(ConvertUnderWine, SoundKeepsStepWithThePicture) {
  // Checked by check_sync.sh: each line names the MP4, its frame count and
  // the times its flashes show ("-" for none).
  const std::string folder = Folder("sync");
  std::ofstream manifest(U8(root_ + "\\sync-manifest.txt"), std::ios::binary);
  struct Case {
    const char* name;
    std::function<base::Result<fixtures::Bytes>()> build;
    bool enhance;
    const char* expected;
  } cases[] = {
      {"bv-30-before-a-key-frame", [] { return fixtures::SyncBVRecording(10); }, false,
       "60 0.4 1.4"},
      {"bv-30-before-a-key-frame-enhanced", [] { return fixtures::SyncBVRecording(10); }, true,
       "60 0.4 1.4"},
      {"tdst-29.97", fixtures::TDSTRecording2997, false, "300 - -"},
      // Marks in whole seconds, which split the vote between 12 and 13 or
      // hold 30 pictures but now and then 29.
      {"xmeye-12.5", [] { return fixtures::XMeyeRecording({.fps = 12.5, .frames = 50}); }, false,
       "50 - -"},
      {"xmeye-29.97", [] { return fixtures::XMeyeRecording({.fps = 29.97, .frames = 300}); }, false,
       "300 - -"},
      // Marks at each group of 13 or 12 pictures, none after the last.
      {"xmeye-12.5-groups",
       [] {
         return fixtures::XMeyeRecording({.fps = 12.5, .frames = 125, .markedGroups = {13, 12}});
       },
       false, "125 - -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = c.build();
    ASSERT_TRUE(bytes.ok()) << bytes.error().text();
    // The recorders' file names; the engine tells the kinds by their bytes.
    const std::string input = folder + "\\" + c.name + ".rkd";
    ASSERT_TRUE(fixtures::WriteBytes(input, *bytes).ok());
    const base::Error err =
        converter::Convert(input, folder + "\\" + c.name + ".mp4", {"", c.enhance});
    ASSERT_FALSE(err) << err.text();
    fs::remove(U8(input));
    manifest << "sync/" << c.name << ".mp4 " << c.expected << '\n';
  }
}

}  // namespace
}  // namespace kd::e2e
