// Tests of the temporary folders' locks and the sweep of stale ones, and of
// the watch over the recording.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "base/entry_lock.h"
#include "base/filesystem.h"
#include "base/path.h"
#include "converter/recording_watch.h"
#include "converter/temp_files.h"
#include "converter/test_support.h"

namespace kd::converter {
namespace {

using fixtures::Bytes;

class TempFolderTest : public testing::EngineTest {
 protected:
  std::string Leftover(std::string_view name) {
    const std::string path = base::JoinPath(temp_, name);
    EXPECT_FALSE(base::CreateDirectories(path));
    EXPECT_TRUE(fixtures::WriteBytes(base::JoinPath(path, "video-1"), Bytes(4096, 1)).ok());
    return path;
  }
  std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Folders of killed conversions go; those of running ones, and whatever
// else is in the temporary folder, stay.
TEST_F(TempFolderTest, SweepRemovesOnlyWhatNobodyHolds) {
  for (const char* name :
       {"kdconverter-bv-dead1", "kdconverter-xm-dead2", "kdconverter-td-dead3"}) {
    Leftover(name);
  }
  const std::string heldByHand = Leftover("kdconverter-xm-alive");
  base::Result<base::EntryLock> hand = base::EntryLock::Hold(heldByHand);
  ASSERT_TRUE(hand.ok()) << hand.error().text();
  Leftover("kdconverter-other");
  Leftover("kdconverter-bv-");
  Leftover("someone-elses");
  ASSERT_TRUE(fixtures::WriteBytes(base::JoinPath(temp_, "kdconverter-td-file"), {1}).ok());

  base::Result<TempFolder> running = TempFolder::Create(TempFolderKind::kBv);
  ASSERT_TRUE(running.ok()) << running.error().text();
  base::Result<TempFile> file = tempFile(running->path(), "video-*");
  ASSERT_TRUE(file.ok());
  ASSERT_FALSE(file->file.Write(Bytes(100, 2)));

  removeStaleTempFolders();
  const std::string runningName = running->path().substr(temp_.size() + 1);
  EXPECT_EQ(Sorted(TempLeftovers()),
            Sorted({"kdconverter-xm-alive", "kdconverter-other", "kdconverter-bv-", "someone-elses",
                    runningName, "kdconverter-td-file"}));
  for (const char* name :
       {"kdconverter-xm-alive", "kdconverter-other", "kdconverter-bv-", "someone-elses"}) {
    EXPECT_TRUE(base::IsDirectory(base::JoinPath(temp_, name))) << name;
  }
  EXPECT_TRUE(base::IsDirectory(running->path()));
  EXPECT_EQ(*fixtures::ReadBytes(base::JoinPath(heldByHand, "video-1")), Bytes(4096, 1));
  EXPECT_FALSE(file->file.Close());
  EXPECT_EQ(*fixtures::ReadBytes(file->path), Bytes(100, 2));

  // Given up, the hand-held one is stale as well; the rest is cleaned here.
  hand->release();
  removeStaleTempFolders();
  EXPECT_FALSE(base::IsDirectory(heldByHand));
  running->remove();
  EXPECT_FALSE(base::IsDirectory(running->path()));
  for (const std::string& name : TempLeftovers()) {
    EXPECT_FALSE(base::RemoveTree(base::JoinPath(temp_, name)));
  }
}

// Each kind's folder carries its prefix, and the sweep reads the same
// table: a folder of any kind that nobody holds goes, a held one stays.
TEST_F(TempFolderTest, EachKindIsMadeAndSweptByItsPrefix) {
  for (const TempFolderKindPrefix& entry : kTempFolderKinds) {
    SCOPED_TRACE(entry.prefix);
    base::Result<TempFolder> running = TempFolder::Create(entry.kind);
    ASSERT_TRUE(running.ok()) << running.error().text();
    EXPECT_TRUE(base::BaseName(running->path()).starts_with(entry.prefix)) << running->path();
    const std::string dead = Leftover(std::string(entry.prefix) + "dead");
    removeStaleTempFolders();
    EXPECT_TRUE(base::IsDirectory(running->path()));
    EXPECT_FALSE(base::IsDirectory(dead));
  }
}

TEST_F(TempFolderTest, ASweptFolderIsNoLongerHeld) {
  const std::string path = Leftover("kdconverter-td-gone");
  base::Result<std::optional<base::EntryLock>> sweeper = base::EntryLock::TryTake(path);
  ASSERT_TRUE(sweeper.ok() && *sweeper);
  // Held by the sweeper: nobody else takes it.
  base::Result<std::optional<base::EntryLock>> second = base::EntryLock::TryTake(path);
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE(*second);
  const base::Error removed = (*sweeper)->removeHeld();
  EXPECT_FALSE(removed) << removed.text();
  EXPECT_FALSE(base::IsDirectory(path));
  // A creator whose folder was swept before it held it learns that it is gone.
  EXPECT_FALSE(base::EntryLock::Hold(path).ok());
}

// A creator that opened its new folder just before a sweeper took it waits
// for the sweeper, then learns that the folder went meanwhile.
TEST_F(TempFolderTest, ACreatorWaitingOnASweeperLearnsItsFolderWent) {
  const std::string path = Leftover("kdconverter-td-raced");
  base::Result<std::optional<base::EntryLock>> sweeper = base::EntryLock::TryTake(path);
  ASSERT_TRUE(sweeper.ok() && *sweeper);
  std::future<bool> held =
      std::async(std::launch::async, [&path] { return base::EntryLock::Hold(path).ok(); });
  // Time for the creator to open the folder and wait on the sweeper's lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE((*sweeper)->removeHeld());
  EXPECT_FALSE(held.get());
  EXPECT_FALSE(base::IsDirectory(path));
}

class RecordingWatchTest : public testing::EngineTest {};

TEST_F(RecordingWatchTest, AnyChangeOfTheRecordingIsSeen) {
  const Bytes bytes(10000, 0x33);
  const struct {
    const char* name;
    void (*change)(const std::string& path, const std::string& spare);
  } cases[] = {
      {"unchanged", [](const std::string&, const std::string&) {}},
      {"cut short",
       [](const std::string& path, const std::string&) {
         ASSERT_TRUE(fixtures::WriteBytes(path, Bytes(4000, 0x33)).ok());
       }},
      {"grown",
       [](const std::string& path, const std::string&) {
         ASSERT_TRUE(fixtures::WriteBytes(path, Bytes(20000, 0x33)).ok());
       }},
      {"replaced by another file of the same size and bytes",
       [](const std::string& path, const std::string& spare) {
         ASSERT_TRUE(fixtures::WriteBytes(spare, Bytes(10000, 0x33)).ok());
         ASSERT_FALSE(base::RemoveFile(path));
         ASSERT_TRUE(fixtures::WriteBytes(path, *fixtures::ReadBytes(spare)).ok());
       }},
      {"removed",
       [](const std::string& path, const std::string&) { ASSERT_FALSE(base::RemoveFile(path)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("запись.bv", bytes);
    base::Result<base::File> in = base::File::OpenRegular(path);
    ASSERT_TRUE(in.ok());
    base::Result<RecordingWatch> watch = RecordingWatch::Start(*in);
    ASSERT_TRUE(watch.ok()) << watch.error().text();
    // Closed, or Windows would keep it from being removed or replaced.
    ASSERT_FALSE(in->Close());
    // A spare file created first keeps the replacement from reusing the
    // removed file's number.
    const std::string spare = WorkPath("запасная");
    c.change(path, spare);
    const bool unchanged = std::string_view(c.name) == "unchanged";
    EXPECT_EQ(watch->check(),
              unchanged ? base::Error() : base::Error::Fail(std::string(kRecordingChanged)));
    (void)base::RemoveFile(spare);
  }
}

#ifndef _WIN32
// Rewritten in place with as many bytes: only the modification time tells.
TEST_F(RecordingWatchTest, ARewriteOfTheSameSizeIsSeenByItsTime) {
  const std::string path = Write("запись.bv", Bytes(100, 1));
  base::Result<base::File> in = base::File::OpenRegular(path);
  ASSERT_TRUE(in.ok());
  base::Result<RecordingWatch> watch = RecordingWatch::Start(*in);
  ASSERT_TRUE(watch.ok());
  ASSERT_TRUE(fixtures::WriteBytes(path, Bytes(100, 2)).ok());
  // The clock may not have moved since the first write; make it move.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_EQ(watch->check(), base::Error::Fail(std::string(kRecordingChanged)));
}
#endif

}  // namespace
}  // namespace kd::converter
