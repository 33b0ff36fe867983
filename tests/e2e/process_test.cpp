// process_test.cpp - whole conversions in processes of their own, with the
// real library: stopped, killed or run side by side, they share the
// temporary folder and output folders as the program's users' do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "kdffmpeg/media_check.h"
#include "tests/fixtures/recordings.h"
#include "tests/fixtures/sync_recordings.h"
#include "tests/support/scratch_dir.h"

namespace kd::e2e {
namespace {

namespace fs = std::filesystem;

// Generous: a loaded machine may take long; only a hang should trip it.
constexpr int kAwaitMs = 60000;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool IsPart(const std::string& name) { return name.starts_with(".kd-") && name.ends_with(".part"); }

// Entries appearing in one folder, seen as they are made.
class FolderWatch {
 public:
  explicit FolderWatch(const fs::path& folder) : folder_(folder) {
    fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    EXPECT_GE(fd_, 0) << std::strerror(errno);
    EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0)
        << std::strerror(errno);
  }
  ~FolderWatch() { close(fd_); }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  /// The first entry whose name `wanted` accepts, already there or made
  /// before the wait runs out.
  template <typename Wanted>
  std::optional<std::string> Await(Wanted wanted) {
    for (const std::string& name : Names(folder_)) {
      if (wanted(name)) return name;
    }
    alignas(inotify_event) char buffer[4096];
    pollfd ready{fd_, POLLIN, 0};
    while (poll(&ready, 1, kAwaitMs) > 0) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && wanted(std::string(event->name))) return std::string(event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return std::nullopt;
  }

 private:
  fs::path folder_;
  int fd_ = -1;
};

// Waits until some process holds the lock on the file: made, a temporary
// file is locked a moment later, and is fair game for sweeps until then.
bool AwaitHeld(const fs::path& path) {
  for (int waited = 0; waited < kAwaitMs; ++waited) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    if (held) return true;
    usleep(1000);
  }
  return false;
}

// A 60 s BV recording: the source's pictures and tone thirty times over.
base::Result<fixtures::Bytes> LongBVRecording() {
  auto video = fixtures::LoadSource(fixtures::Source::H264);
  auto audio = fixtures::LoadSource(fixtures::Source::ALaw);
  if (!video || !audio) return base::Error::Fail("no sources");
  const std::vector<fixtures::Bytes> units =
      fixtures::SplitAccessUnits(*video, fixtures::Source::H264);
  std::vector<fixtures::Bytes> longUnits;
  fixtures::Bytes longAudio;
  for (int i = 0; i < 30; ++i) {
    longUnits.insert(longUnits.end(), units.begin(), units.end());
    longAudio.insert(longAudio.end(), audio->begin(), audio->end());
  }
  return fixtures::WrapBV(longUnits, longAudio, {});
}

// How a conversion runs beside the test.
enum class Pace {
  kFree,
  // On the test's own processor, and only while nothing else wants it: the
  // test, woken by what it watches for, takes the processor from the
  // conversion at once and stops it before it goes on. Once stopped it runs
  // freely again where the system allows that.
  kBehindTheTest,
};

// One convert_cli run.
class Conversion {
 public:
  Conversion(const fs::path& temp, const std::string& input, const std::string& output,
             const fs::path& errors, Pace pace)
      : errors_(errors) {
    const int cpu = sched_getcpu();
    pid_ = fork();
    if (pid_ == 0) {
      if (pace == Pace::kBehindTheTest) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        const sched_param idle{};
        if (sched_setaffinity(0, sizeof one, &one) != 0 ||
            sched_setscheduler(0, SCHED_IDLE, &idle) != 0) {
          _exit(126);
        }
      }
      setenv("TMPDIR", temp.c_str(), 1);
      const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      execl(KD_CONVERT_CLI, KD_CONVERT_CLI, input.c_str(), output.c_str(), nullptr);
      _exit(127);
    }
    EXPECT_GT(pid_, 0) << std::strerror(errno);
  }
  ~Conversion() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  void Signal(int signal) const { ASSERT_EQ(kill(pid_, signal), 0) << std::strerror(errno); }
  /// Stops the conversion and lets every thread of it run at the usual pace
  /// and anywhere once it goes on (where the system allows: leaving the
  /// idle class may take a privilege).
  void Stop(const cpu_set_t& anywhere) const {
    Signal(SIGSTOP);
    const fs::path tasks = "/proc/" + std::to_string(pid_) + "/task";
    std::error_code ignored;
    for (const auto& task : fs::directory_iterator(tasks, ignored)) {
      const pid_t tid = std::atoi(task.path().filename().c_str());
      const sched_param usual{};
      sched_setaffinity(tid, sizeof anywhere, &anywhere);
      sched_setscheduler(tid, SCHED_OTHER, &usual);
    }
  }
  /// The exit status (-signal when killed) and the error text.
  std::pair<int, std::string> Wait() {
    int status = 0;
    EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
    reaped_ = true;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return {code, ReadText(errors_)};
  }

 private:
  fs::path errors_;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

class ConversionProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const fs::path& folder : {temp_, work_, out_}) fs::create_directories(folder);
    // The test stays on one processor, where the conversions it paces run.
    ASSERT_EQ(sched_getaffinity(0, sizeof all_, &all_), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  }
  void TearDown() override { sched_setaffinity(0, sizeof all_, &all_); }
  std::string Recording(const std::string& name, const base::Result<fixtures::Bytes>& bytes) {
    EXPECT_TRUE(bytes.ok()) << bytes.error().text();
    const std::string path = (work_ / name).string();
    EXPECT_TRUE(fixtures::WriteBytes(path, *bytes).ok());
    return path;
  }
  std::unique_ptr<Conversion> Start(const std::string& input, const fs::path& output,
                                    Pace pace = Pace::kFree) {
    return std::make_unique<Conversion>(temp_, input, output.string(),
                                        root_ / ("errors-" + std::to_string(++runs_)), pace);
  }
  static int Frames(const fs::path& mp4) {
    auto v = kdffmpeg::testing::ProbeStream(mp4.string(), "v:0");
    return v ? std::atoi((*v)["nb_read_frames"].c_str()) : -1;
  }

  test_support::ScratchDir scratch_{"kd-processes-"};
  fs::path root_{scratch_.path()};
  fs::path temp_ = root_ / "temp";
  fs::path work_ = root_ / "work";
  fs::path out_ = root_ / "out";
  int runs_ = 0;
  cpu_set_t all_{};
};

// The recording is cut while it converts: while the engine reads it (BV,
// XMeye) or while the library does (program stream). The call fails and an
// output already there stays.
TEST_F(ConversionProcesses, ARecordingChangedWhileItConvertsFails) {
  const struct {
    const char* name;
    base::Result<fixtures::Bytes> bytes;
    bool libraryReads;  // else the engine's temporary folder shows the moment
  } cases[] = {
      {"xmeye.264", fixtures::XMeyeRecording({.frames = 1500}), false},
      {"bv.bv", LongBVRecording(), false},
      {"tdst.mpg", fixtures::TDSTRecording2997(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = Recording(c.name, c.bytes);
    const fs::path output = out_ / (std::string(c.name) + ".mp4");
    std::ofstream(output) << "old";
    FolderWatch temp(temp_);
    FolderWatch out(out_);
    auto conversion = Start(input, output, Pace::kBehindTheTest);
    const auto seen = c.libraryReads ? out.Await(IsPart) : temp.Await([](const std::string& name) {
      return name.starts_with("kdconverter-");
    });
    ASSERT_TRUE(seen) << "the conversion never got that far";
    conversion->Stop(all_);
    fs::resize_file(input, fs::file_size(input) / 2);
    conversion->Signal(SIGCONT);
    const auto [code, text] = conversion->Wait();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(text, "the recording changed while it was converted");
    EXPECT_TRUE(ReadText(output) == "old") << "the output was replaced";
    EXPECT_EQ(Names(out_), std::vector<std::string>{output.filename().string()});
    EXPECT_TRUE(Names(temp_).empty());
    fs::remove(output);
  }
}

// A conversion stopped in the middle of writing keeps its files while other
// conversions start, sweep and finish, and then finishes itself.
TEST_F(ConversionProcesses, ARunningConversionsFilesAreNeverSwept) {
  const std::string input = Recording("long.264", fixtures::XMeyeRecording({.frames = 1500}));
  FolderWatch out(out_);
  auto paused = Start(input, out_ / "paused.mp4", Pace::kBehindTheTest);
  const auto part = out.Await(IsPart);
  ASSERT_TRUE(part) << "the conversion never got that far";
  ASSERT_TRUE(AwaitHeld(out_ / *part));
  paused->Stop(all_);
  const std::vector<std::string> held = Names(temp_);
  ASSERT_EQ(held.size(), 1u);

  for (int i = 0; i < 3; ++i) {
    auto other = Start(input, out_ / ("other-" + std::to_string(i) + ".mp4"));
    EXPECT_EQ(other->Wait(), std::make_pair(0, std::string()));
  }
  EXPECT_EQ(Names(temp_), held);
  EXPECT_TRUE(fs::exists(out_ / *part));

  paused->Signal(SIGCONT);
  EXPECT_EQ(paused->Wait(), std::make_pair(0, std::string()));
  EXPECT_EQ(Frames(out_ / "paused.mp4"), 1500);
  EXPECT_TRUE(Names(temp_).empty());
}

// Eight conversions at once, one of them killed in the middle of writing:
// the others all finish, whatever their sweeps find, and what the killed
// one left goes with the next conversion that starts.
TEST_F(ConversionProcesses, AKilledConversionLeavesNothingForLong) {
  const std::string input = Recording("long.264", fixtures::XMeyeRecording({.frames = 1500}));
  const fs::path victimOut = root_ / "victim";
  fs::create_directories(victimOut);
  FolderWatch victimWatch(victimOut);
  std::vector<std::unique_ptr<Conversion>> conversions;
  conversions.push_back(Start(input, victimOut / "killed.mp4", Pace::kBehindTheTest));
  for (int i = 1; i < 8; ++i) {
    conversions.push_back(Start(input, out_ / ("c" + std::to_string(i) + ".mp4")));
  }
  ASSERT_TRUE(victimWatch.Await(IsPart)) << "the conversion never got that far";
  conversions[0]->Signal(SIGKILL);
  EXPECT_EQ(conversions[0]->Wait().first, -SIGKILL);
  for (int i = 1; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(conversions[i]->Wait(), std::make_pair(0, std::string()));
    EXPECT_EQ(Frames(out_ / ("c" + std::to_string(i) + ".mp4")), 1500);
  }
  const std::vector<std::string> outputs = Names(out_);
  EXPECT_EQ(std::count_if(outputs.begin(), outputs.end(), IsPart), 0);

  auto next = Start(input, victimOut / "next.mp4");
  EXPECT_EQ(next->Wait(), std::make_pair(0, std::string()));
  EXPECT_EQ(Names(victimOut), std::vector<std::string>{"next.mp4"});
  EXPECT_TRUE(Names(temp_).empty());
}

}  // namespace
}  // namespace kd::e2e
