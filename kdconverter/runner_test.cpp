// runner_test.cpp - the conversion worker and the run state, with a stand-in
// engine, and one run through the real engine.
#include "kdconverter/runner.h"

#include <gtest/gtest.h>

#include <mutex>

#include "base/path.h"
#include "kdconverter/clean_path.h"
#include "kdconverter/expected_path.h"
#include "tests/support/scratch_dir.h"

namespace kd::app {
namespace {

using test_support::ScratchDir;

// outputPath drops only the last extension ("a.b.h264" gives "a.b") of any case and adds "mp4". An
// empty directory keeps the input's own directory, and a trailing separator or "./sub/../" in the
// directory is cleaned away. Each expectation goes through withSystemSeparators, so the table can
// be written with forward slashes.
TEST(OutputPath, NameWithoutExtensionPlusMp4) {
  struct Case {
    const char* input;
    const char* dir;
    const char* out;
  } cases[] = {
      {"C:\\rec\\cam1.avi", "", "C:/rec/cam1.mp4"},
      {"C:\\rec\\cam1.avi", "D:\\out", "D:/out/cam1.mp4"},
      {"C:\\rec\\cam1.avi", "D:\\out\\", "D:/out/cam1.mp4"},
      {"C:\\rec\\a.b.h264", "D:\\out", "D:/out/a.b.mp4"},
      {"C:\\rec\\noext", "D:\\out", "D:/out/noext.mp4"},
      {"C:\\rec\\LOUD.H265", "", "C:/rec/LOUD.mp4"},
      {"/rec/x.rkd", "/out/./sub/../", "/out/x.mp4"},
      {"C:\\rec\\clip.MP4", "", "C:/rec/clip.mp4"},
      {"cam.avi", "", "cam.mp4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(outputPath(c.input, c.dir), withSystemSeparators(c.out));
  }
}

// One engine call as the fake recorded it, with the options it received.
struct call {
  std::string input;
  std::string output;
  converter::Options options;
};

// A stand-in engine: records its calls and fails the inputs named "bad".
class FakeEngine {
 public:
  // The lambda captures this, so the engine must outlive every worker that calls it. The lock is
  // needed because the worker thread appends while the test thread may read calls(). An input
  // fails when its base name starts with "bad", as "/in/bad.rkd" does.
  ConvertFunc func() {
    return [this](std::string_view in, std::string_view out, converter::Options o) {
      std::lock_guard lock(mu_);
      calls_.push_back({std::string(in), std::string(out), o});
      if (base::BaseName(in).starts_with("bad")) return base::Error::Fail("engine says no");
      return base::Error();
    };
  }
  // Returns a copy taken under the lock, so the test can inspect it without holding the mutex.
  std::vector<call> calls() {
    std::lock_guard lock(mu_);
    return calls_;
  }

 private:
  std::mutex mu_;
  std::vector<call> calls_;
};

// Blocks in Receive until it yields nothing, which happens once the worker closes the queue. It
// must therefore run on a thread other than the worker's.
std::vector<convMsg> receiveAll(ProgressQueue& q) {
  std::vector<convMsg> out;
  while (std::optional<convMsg> m = q.Receive()) out.push_back(std::move(*m));
  return out;
}

// Writes each message as "index:status", with the error text in parentheses, or as "end" for the
// done marker. For example, a failure on row 2 reads "2:3(engine says no)".
std::string describe(const std::vector<convMsg>& msgs) {
  std::string out;
  for (const convMsg& m : msgs) {
    out += m.done ? "end" : std::to_string(m.index) + ":" + std::to_string(m.status);
    if (!m.err.empty()) out += "(" + m.err + ")";
    out += " ";
  }
  return out;
}

// The tasks carry list indices 0, 2 and 5 rather than positions, and each message carries that
// index. Each task yields two messages, and the failed one carries the engine's text. The seven
// redraw requests are one for each of the six progress messages and one for the end marker.
TEST(Worker, SendsEachRowsProgressThenTheEndMarker) {
  FakeEngine engine;
  ProgressQueue q(kProgressCapacity);
  std::atomic<bool> stop{false};
  std::atomic<int> invalidates{0};
  const std::vector<task> tasks = {{0, "/in/a.avi"}, {2, "/in/bad.rkd"}, {5, "/in/c.h264"}};
  std::thread t([&] {
    worker(
        q, tasks, {}, stop, [&] { ++invalidates; }, "/out", {"16:9", true}, engine.func());
  });
  const std::vector<convMsg> msgs = receiveAll(q);  // ends when the worker closes the queue
  t.join();
  EXPECT_EQ(describe(msgs), "0:1 0:2 2:1 2:3(engine says no) 5:1 5:2 end ");
  // The end marker uses index -1, so it matches no row.
  EXPECT_EQ(msgs.back().index, -1);
  EXPECT_EQ(invalidates.load(), 7);
  const std::vector<call> calls = engine.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].input, "/in/bad.rkd");
  // The output is "/out" joined with the input's base name and the ".mp4" extension.
  EXPECT_EQ(calls[1].output, withSystemSeparators("/out/bad.mp4"));
  EXPECT_EQ(calls[1].options.Aspect, "16:9");
  EXPECT_TRUE(calls[1].options.Enhance);
}

// entered has room for one token, so the engine's Send never waits. release has none, so the
// engine waits until the test sends. Stop is raised while the first file converts: its two
// messages still arrive, but no other file is converted and no end marker is sent.
TEST(Worker, StopDuringAConversionSendsItsResultThenEnds) {
  base::Channel<base::Token> entered(1), release(0);
  std::atomic<int> converted{0};
  ConvertFunc blocking = [&](std::string_view, std::string_view, converter::Options) {
    ++converted;
    entered.Send({});
    release.Receive();
    return base::Error();
  };
  ProgressQueue q(kProgressCapacity);
  std::atomic<bool> stop{false};
  std::atomic<int> invalidates{0};
  const std::vector<task> tasks = {{0, "a.avi"}, {1, "b.avi"}, {2, "c.avi"}};
  std::thread t([&] {
    worker(
        q, tasks, {}, stop, [&] { ++invalidates; }, "", {}, blocking);
  });
  // Stop must be set before release, so the worker sees it as soon as the first file's result is
  // sent.
  entered.Receive();
  stop = true;
  release.Send({});
  const std::vector<convMsg> msgs = receiveAll(q);
  t.join();
  EXPECT_EQ(describe(msgs), "0:1 0:2 ");
  EXPECT_EQ(converted.load(), 1);
  // One after each message and one for the closed queue.
  EXPECT_EQ(invalidates.load(), 3);
}

// The second redraw request follows the first file's result and sets stop from inside the worker
// thread. The worker checks stop before the next file, so the engine runs exactly once.
TEST(Worker, StopBetweenFilesConvertsNoFurtherFile) {
  FakeEngine engine;
  ProgressQueue q(kProgressCapacity);
  std::atomic<bool> stop{false};
  int invalidates = 0;  // worker thread only
  const std::vector<task> tasks = {{0, "a.avi"}, {1, "b.avi"}, {2, "c.avi"}};
  // The second redraw request follows the first file's result.
  std::thread t([&] {
    worker(
        q, tasks, {}, stop, [&] { stop = ++invalidates == 2; }, "", {}, engine.func());
  });
  const std::vector<convMsg> msgs = receiveAll(q);
  t.join();
  EXPECT_EQ(describe(msgs), "0:1 0:2 ");
  EXPECT_EQ(engine.calls().size(), 1u);
}

// Drives a run as the UI thread's frames would: each redraw request is
// followed by a drain of the queue.
class RunTest : public ::testing::Test {
 protected:
  // Rows built as errors get a stale ErrMsg, so a test can check that a new start clears it.
  std::vector<FileItem> rows(std::initializer_list<std::pair<const char*, FileStatus>> list) {
    std::vector<FileItem> out;
    for (const auto& [path, status] : list) {
      FileItem item;
      item.Path = path;
      item.Status = status;
      if (status == StatusError) item.ErrMsg = "old error";
      out.push_back(std::move(item));
    }
    return out;
  }
  InvalidateFunc invalidate() {
    // TrySend drops a request when the channel is full. With 64 slots, that never happens in these
    // tests.
    return [this] { (void)frames.TrySend({}); };
  }
  // Each pass waits for a redraw request and then drains, as a frame would. The loop stops once a
  // drain has seen the closed queue and running() turns false.
  void runToEnd(conversionRun& run, std::vector<FileItem>& files) {
    while (run.running()) {
      ASSERT_TRUE(frames.Receive());
      run.drainProgress(files);
    }
  }
  static std::vector<int> statuses(const std::vector<FileItem>& files) {
    std::vector<int> out;
    for (const FileItem& f : files) out.push_back(f.Status);
    return out;
  }

  // Large enough that a redraw request never waits.
  base::Channel<base::Token> frames{64};
  FakeEngine engine;
};

// Starting resets error and converting rows to waiting and clears their text, but leaves done rows
// alone. Only rows 0, 1 and 3 reach the engine.
TEST_F(RunTest, ConvertsRowsNotDoneAndRecordsTheEngineText) {
  conversionRun run(engine.func());
  std::vector<FileItem> files = rows({{"/in/a.avi", StatusError},
                                      {"/in/bad.avi", StatusWaiting},
                                      {"/in/done.avi", StatusDone},
                                      {"/in/c.avi", StatusConverting}});
  run.startConversion(files, "", {"4:3", false}, invalidate());
  ASSERT_TRUE(run.running());
  EXPECT_EQ(statuses(files),
            (std::vector<int>{StatusWaiting, StatusWaiting, StatusDone, StatusWaiting}));
  EXPECT_EQ(files[0].ErrMsg, "");

  // Rows added during the run are not part of it, and a second start is refused.
  files.push_back(std::move(rows({{"/in/late.avi", StatusWaiting}})[0]));
  // This start happens while the run is still going. The final count of three calls and the late
  // row still waiting show it was refused.
  run.startConversion(files, "", {}, invalidate());

  runToEnd(run, files);
  EXPECT_EQ(statuses(files),
            (std::vector<int>{StatusDone, StatusError, StatusDone, StatusDone, StatusWaiting}));
  EXPECT_EQ(files[1].ErrMsg, "engine says no");
  EXPECT_FALSE(run.stopRequested());
  const std::vector<call> calls = engine.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].input, "/in/c.avi");
  // With an empty output directory, the output goes beside the input.
  EXPECT_EQ(calls[2].output, withSystemSeparators("/in/c.mp4"));
  EXPECT_EQ(calls[2].options.Aspect, "4:3");
}

// An empty list starts nothing. A list that is all done still starts a run, which ends without
// calling the engine.
TEST_F(RunTest, EmptyListDoesNothingAndAllDoneEndsAtOnce) {
  conversionRun run(engine.func());
  std::vector<FileItem> none;
  run.startConversion(none, "", {}, invalidate());
  EXPECT_FALSE(run.running());

  std::vector<FileItem> files = rows({{"a.avi", StatusDone}, {"b.avi", StatusDone}});
  run.startConversion(files, "", {}, invalidate());
  EXPECT_TRUE(run.running());
  runToEnd(run, files);
  EXPECT_EQ(statuses(files), (std::vector<int>{StatusDone, StatusDone}));
  EXPECT_TRUE(engine.calls().empty());
}

TEST_F(RunTest, StopKeepsTheResultOfTheRowUnderWayAndTheNextStartGoesOn) {
  base::Channel<base::Token> entered(1), release(0);
  // block is set to false only after runToEnd has seen the first worker finish, so the two threads
  // never touch it at the same time.
  bool block = true;  // read by the worker only while the test waits on it
  ConvertFunc convert = [&](std::string_view, std::string_view, converter::Options) {
    if (block) {
      entered.Send({});
      release.Receive();
    }
    return base::Error();
  };
  conversionRun run(convert);
  std::vector<FileItem> files =
      rows({{"a.avi", StatusWaiting}, {"b.avi", StatusWaiting}, {"c.avi", StatusWaiting}});
  run.startConversion(files, "", {}, invalidate());
  entered.Receive();
  run.stopConversion();
  EXPECT_TRUE(run.stopRequested());
  release.Send({});
  // The worker's last redraw request is followed by the frame that sees the
  // closed queue.
  runToEnd(run, files);
  // The stop request is cleared once the run has ended. Row a keeps its result, and rows b and c
  // stay waiting for the next start.
  EXPECT_FALSE(run.stopRequested());
  EXPECT_EQ(statuses(files), (std::vector<int>{StatusDone, StatusWaiting, StatusWaiting}));

  block = false;  // the worker has ended
  run.startConversion(files, "", {}, invalidate());
  runToEnd(run, files);
  EXPECT_EQ(statuses(files), (std::vector<int>{StatusDone, StatusDone, StatusDone}));
}

// Row 1's messages find no row in the shorter list and are dropped without writing anything.
TEST_F(RunTest, MessagesForRowsOutsideTheListAreSkipped) {
  conversionRun run(engine.func());
  std::vector<FileItem> files = rows({{"a.avi", StatusWaiting}, {"b.avi", StatusWaiting}});
  run.startConversion(files, "", {}, invalidate());
  // The list shrinks under the run only in this test; the messages for row 1
  // then have no row.
  std::vector<FileItem> shorter = rows({{"a.avi", StatusWaiting}});
  runToEnd(run, shorter);
  EXPECT_EQ(statuses(shorter), (std::vector<int>{StatusDone}));
}

// The default-constructed run uses the real engine. A file holding plain text comes back as an
// error with the engine's message.
TEST_F(RunTest, TheRealEngineReportsAnUnknownRecording) {
  ScratchDir dir;
  const std::string input = dir.write("junk.avi", "not a recording at all");
  conversionRun run;
  std::vector<FileItem> files;
  addFiles(files, {input});
  ASSERT_EQ(files.size(), 1u);
  run.startConversion(files, joinAndClean(dir.path(), "out"), {}, invalidate());
  runToEnd(run, files);
  EXPECT_EQ(files[0].Status, StatusError);
  EXPECT_EQ(files[0].ErrMsg, "unknown input format");
}

}  // namespace
}  // namespace kd::app
