// temp_output_test.cpp - the output appears whole or not at all.
#include "kdffmpeg/temp_output.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/entry_lock.h"

namespace kd::kdffmpeg {
namespace {

namespace fs = std::filesystem;

// UTF-8 text as a path on every system (narrow paths are ANSI on Windows).
fs::path U8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

class TempOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           U8("kdffmpeg-temp-output-Папка-" + std::to_string(std::random_device()()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return Utf8(dir_ / U8(name)); }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(Utf8(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(U8(path), std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(U8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
};

TEST_F(TempOutputTest, CommitReplacesTheOutputAndDropRemovesTheTemporaryFile) {
  const std::string output = Path("видео.mp4");
  Write(output, "old");
  {
    auto dropped = TempOutput::Create(output, "видео.mp4");
    ASSERT_TRUE(dropped.ok()) << dropped.error().text();
    Write(dropped->Path(), "half");
    EXPECT_EQ(Listing().size(), 2u);
  }
  EXPECT_EQ(Listing(), std::vector<std::string>{"видео.mp4"});
  EXPECT_EQ(Read(output), "old");

  auto kept = TempOutput::Create(output, "видео.mp4");
  ASSERT_TRUE(kept.ok());
  Write(kept->Path(), "new");
  ASSERT_FALSE(kept->Commit());
  EXPECT_EQ(Read(output), "new");
  EXPECT_EQ(Listing(), std::vector<std::string>{"видео.mp4"});
}

TEST_F(TempOutputTest, MissingFolderFailsWithTheShownName) {
  auto temp = TempOutput::Create(Path("нет/out.mp4"), "shown.mp4");
  ASSERT_FALSE(temp.ok());
  EXPECT_EQ(temp.error().text().rfind("cannot write to the output folder of shown.mp4: ", 0), 0u)
      << temp.error().text();
  EXPECT_TRUE(Listing().empty());
}

// A name of 255 bytes is valid; the temporary name beside it must be too.
TEST_F(TempOutputTest, EveryValidOutputNameWorks) {
  for (const size_t length : {size_t{5}, size_t{200}, size_t{234}, size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'a') + ".mp4";
    const std::string output = Path(name);
    auto temp = TempOutput::Create(output, name);
    ASSERT_TRUE(temp.ok()) << temp.error().text();
    const std::string tempName = Utf8(U8(temp->Path()).filename());
    EXPECT_TRUE(IsTempOutputName(tempName)) << tempName;
    EXPECT_EQ(Utf8(U8(temp->Path()).parent_path()), Utf8(dir_));
    Write(temp->Path(), "mp4");
    ASSERT_FALSE(temp->Commit());
    EXPECT_EQ(Read(output), "mp4");
    fs::remove(U8(output));
  }
  EXPECT_TRUE(Listing().empty());
}

// The rename fails: what was at the output path stays, and the written
// temporary file goes; nothing else is left.
TEST_F(TempOutputTest, AFailedRenameLeavesOnlyWhatWasThere) {
  const std::string output = Path("видео.mp4");
  // Written in full; then `block` keeps the rename from replacing the output.
  const auto commitFails = [&](const std::function<void()>& block) {
    auto temp = TempOutput::Create(output, "видео.mp4");
    ASSERT_TRUE(temp.ok()) << temp.error().text();
    Write(temp->Path(), std::string(100000, 'x'));
    block();
    const base::Error err = temp->Commit();
    ASSERT_TRUE(err);
    EXPECT_EQ(err.text().rfind("cannot write видео.mp4: ", 0), 0u) << err.text();
  };
  // A folder takes the output's place while the MP4 is written.
  commitFails([&] { fs::create_directories(U8(output) / "inside"); });
  EXPECT_EQ(Listing(), std::vector<std::string>{"видео.mp4"});
  EXPECT_TRUE(fs::is_directory(U8(output) / "inside"));
  fs::remove_all(U8(output));
#ifdef _WIN32
  // Open elsewhere without delete sharing: it cannot be replaced.
  Write(output, "old");
  HANDLE holder = INVALID_HANDLE_VALUE;
  commitFails([&] {
    holder = CreateFileW(U8(output).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  });
  CloseHandle(holder);
  EXPECT_EQ(Listing(), std::vector<std::string>{"видео.mp4"});
  EXPECT_EQ(Read(output), "old");
#endif
}

// A rename would put a file in the place of a folder, a device or a link.
// What the system says when it cannot look at the output names the output
// as the caller showed it, not by the host path.
TEST_F(TempOutputTest, AnOutputThatIsNoRegularFileOrCannotBeLookedAtIsRefused) {
  const std::string notRegular = "cannot write shown.mp4: not a regular file";
  fs::create_directories(dir_ / "folder.mp4");
  struct Case {
    std::string output;
    std::string text;  // empty: the system's own, after "cannot write shown.mp4: "
  };
  std::vector<Case> cases = {{Path("folder.mp4"), notRegular}};
#ifdef _WIN32
  cases.push_back({"NUL", notRegular});
  cases.push_back({Path("a<b>.mp4"), ""});  // characters no name holds
#else
  Write(Path("target.mp4"), "target");
  fs::create_symlink(dir_ / "target.mp4", dir_ / "link.mp4");
  cases.push_back({Path("link.mp4"), notRegular});
  cases.push_back({"/dev/null", notRegular});
  cases.push_back({Path(std::string(300, 'a') + ".mp4"), ""});  // too long a name
  cases.push_back({Path("target.mp4/out.mp4"), ""});            // a file where a folder should be
#endif
  const size_t entries = Listing().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    auto temp = TempOutput::Create(c.output, "shown.mp4");
    ASSERT_FALSE(temp.ok());
    const std::string& text = temp.error().text();
    if (!c.text.empty()) {
      EXPECT_EQ(text, c.text);
    } else {
      EXPECT_EQ(text.rfind("cannot write shown.mp4: ", 0), 0u) << text;
      EXPECT_GT(text.size(), std::string("cannot write shown.mp4: ").size()) << text;
      EXPECT_EQ(text.find(Utf8(dir_)), std::string::npos) << text;
      EXPECT_NE(text.back(), '.') << text;
    }
    EXPECT_EQ(Listing().size(), entries);
  }
#ifndef _WIN32
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.mp4"));
  EXPECT_EQ(Read(Path("target.mp4")), "target");
#endif
}

// Temporary files of killed conversions go when the next one starts; those
// of running ones, and names that only look alike, stay.
TEST_F(TempOutputTest, StaleTemporaryFilesAreRemovedAndLiveOnesKept) {
  auto running = TempOutput::Create(Path("running.mp4"), "running.mp4");
  ASSERT_TRUE(running.ok());
  Write(running->Path(), "being written");
  const std::string runningName = Utf8(U8(running->Path()).filename());
  for (const char* stale : {".kd-0123abcd.part", ".kd-ffffffff.part"}) Write(Path(stale), "dead");
  std::vector<std::string> alike = {".kd-0123abc.part", ".kd-0123abcd.part.mp4",
                                    "x.kd-0123abcd.part"};
#ifndef _WIN32
  alike.push_back(".kd-0123ABCD.part");  // the same name as a stale one on Windows
#endif
  for (const std::string& name : alike) Write(Path(name), "someone's");
  // Only files are the library's: a folder of such a name is someone else's.
  fs::create_directories(dir_ / ".kd-89abcdef.part");
  Write(Path(".kd-89abcdef.part/inside"), "someone's");
  alike.push_back(".kd-89abcdef.part");

  auto next = TempOutput::Create(Path("next.mp4"), "next.mp4");
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(Read(Path(".kd-89abcdef.part/inside")), "someone's");
  std::vector<std::string> expected = alike;
  expected.push_back(runningName);
  expected.push_back(Utf8(U8(next->Path()).filename()));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(), expected);
  EXPECT_EQ(Read(running->Path()), "being written");
  ASSERT_FALSE(running->Commit());
  EXPECT_EQ(Read(Path("running.mp4")), "being written");
}

// The library's temporary file and the program's temporary folders are held
// by one lock: neither side's sweep takes what the other holds.
TEST_F(TempOutputTest, TheLibraryAndTheProgramHoldByTheSameLock) {
  auto running = TempOutput::Create(Path("running.mp4"), "running.mp4");
  ASSERT_TRUE(running.ok()) << running.error().text();
  base::Result<std::optional<base::EntryLock>> taken = base::EntryLock::TryTake(running->Path());
  ASSERT_TRUE(taken.ok()) << taken.error().text();
  EXPECT_FALSE(*taken);

  const std::string heldName = ".kd-00000000.part";
  Write(Path(heldName), "held by the program");
  base::Result<base::EntryLock> held = base::EntryLock::Hold(Path(heldName));
  ASSERT_TRUE(held.ok()) << held.error().text();
  auto next = TempOutput::Create(Path("next.mp4"), "next.mp4");
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(Read(Path(heldName)), "held by the program");
  held->release();
  auto last = TempOutput::Create(Path("last.mp4"), "last.mp4");
  ASSERT_TRUE(last.ok());
  EXPECT_FALSE(fs::exists(U8(Path(heldName))));
}

}  // namespace
}  // namespace kd::kdffmpeg
