// Tests of the engine's entry: dispatch, output folder, failures, library name.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#else
#include <windows.h>
#endif

#include "base/environment.h"
#include "base/filesystem.h"
#include "base/path.h"
#include "base/utf.h"
#include "converter/converter.h"
#include "converter/library.h"
#include "converter/test_support.h"

namespace kd::converter {
namespace {

using fixtures::Bytes;

class ConvertTest : public testing::EngineTest {};

TEST_F(ConvertTest, UnknownInputCreatesNothing) {
  const std::string outputDir = WorkPath("новая папка");
  const std::string output = base::JoinPath(outputDir, "out.mp4");
  EXPECT_EQ(Convert(Write("notes.txt", {'h', 'i'}), output, {}),
            base::Error::Fail("unknown input format"));
  EXPECT_EQ(Convert(Write("empty.h264", {}), output, {}),
            base::Error::Fail("unknown input format"));
  EXPECT_FALSE(base::IsDirectory(outputDir));
}

TEST_F(ConvertTest, UnreadableInputIsReportedAsSuch) {
  const std::string missing = WorkPath("нет файла.h264");
  base::Error err = Convert(missing, WorkPath("out.mp4"), {});
  ASSERT_TRUE(err);
  EXPECT_NE(err.text(), "unknown input format");
  EXPECT_NE(err.text().find(missing), std::string::npos) << err.text();
  // A folder opens but cannot be read.
  err = Convert(work_, WorkPath("out.mp4"), {});
  ASSERT_TRUE(err);
  EXPECT_NE(err.text(), "unknown input format");
}

#ifndef _WIN32
// A named pipe is refused at once, never waited on: without a writer, opening
// it for reading would block for ever; with one, its bytes are left unread.
TEST_F(ConvertTest, NamedPipeIsNoRecording) {
  const std::string fifo = WorkPath("запись.bv");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const std::string refused = "open " + fifo + ": not a regular file";
  EXPECT_EQ(Convert(fifo, WorkPath("out/a.mp4"), {}), base::Error::Fail(refused));
  EXPECT_EQ(DetectFormat(fifo), "unknown");

  base::Result<Bytes> recording = fixtures::BVRecording({.withAudio = false});
  ASSERT_TRUE(recording.ok());
  recording->resize(8192);  // fits the pipe's buffer
  // Read and write ends at once, so this open does not wait either.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0) << std::strerror(errno);
  ASSERT_EQ(::write(writer, recording->data(), recording->size()), 8192);
  EXPECT_EQ(Convert(fifo, WorkPath("out/b.mp4"), {}), base::Error::Fail(refused));
  Bytes left(8193);
  EXPECT_EQ(::read(writer, left.data(), left.size()), 8192);
  ::close(writer);
  EXPECT_FALSE(base::IsDirectory(WorkPath("out")));
}
#else
TEST_F(ConvertTest, DeviceIsNoRecording) {
  EXPECT_EQ(Convert("NUL", WorkPath("out/a.mp4"), {}),
            base::Error::Fail("open NUL: not a regular file"));
  EXPECT_EQ(DetectFormat("NUL"), "unknown");
}
#endif

TEST_F(ConvertTest, OutputFolderComesFirstAndStaysOnFailure) {
  base::Result<Bytes> recording = fixtures::XMeyeRecording({});
  ASSERT_TRUE(recording.ok());
  const std::string input = Write("rec.264", *recording);

  // Something that is not a folder is in the way.
  const std::string blocker = Write("blocker", {1});
  base::Error err = Convert(input, base::JoinPath(blocker, "out.mp4"), {});
  ASSERT_TRUE(err);
  EXPECT_NE(err.text().find("blocker"), std::string::npos) << err.text();

  // A failing library: its own text, temporary files gone, folder made.
  ASSERT_FALSE(base::SetEnv("KDTEST_RESULT", "-5"));
  const std::string outputDir = WorkPath("a/b/c");
  err = Convert(input, base::JoinPath(outputDir, "out.mp4"), {});
  EXPECT_EQ(err, base::Error::Fail("recorded failure"));
  EXPECT_TRUE(base::IsDirectory(outputDir));

  // Any result of 0 or more is success.
  ASSERT_FALSE(base::SetEnv("KDTEST_RESULT", "1"));
  EXPECT_FALSE(Convert(input, base::JoinPath(outputDir, "out.mp4"), {}));
}

// The output may not be the recording, whatever the path calls it, nor
// anything but a regular file: the MP4 would replace the recording, or turn
// the device or the link into a file. Refused before anything is read.
TEST_F(ConvertTest, OutputThatIsTheRecordingOrNoRegularFileIsRefused) {
  base::Result<Bytes> recording = fixtures::XMeyeRecording({});
  ASSERT_TRUE(recording.ok());
  const std::string input = Write("запись.264", *recording);
  const std::string other = Write("другая.mp4", {7});
  ASSERT_FALSE(base::CreateDirectories(WorkPath("папка.mp4")));
  const std::string itself = ": it is the recording itself";
  const std::string special = ": not a regular file";
  struct Case {
    std::string output;
    std::string refusal;
  };
  std::vector<Case> cases = {
      {input, itself},
      {base::JoinPath(base::JoinPath(work_, "."), "запись.264"), itself},
      {WorkPath("папка.mp4"), special},
  };
#ifndef _WIN32
  ASSERT_EQ(::link(input.c_str(), WorkPath("жёсткая.mp4").c_str()), 0) << std::strerror(errno);
  ASSERT_EQ(::symlink(input.c_str(), WorkPath("ссылка.mp4").c_str()), 0);
  ASSERT_EQ(::symlink(other.c_str(), WorkPath("на другую.mp4").c_str()), 0);
  cases.push_back({WorkPath("жёсткая.mp4"), itself});
  cases.push_back({WorkPath("ссылка.mp4"), special});
  cases.push_back({WorkPath("на другую.mp4"), special});
  cases.push_back({"/dev/full", special});
  cases.push_back({"/dev/null", special});
#else
  // Other spellings of the same file, and a device.
  std::string slashes = input;
  for (char& c : slashes) c = c == '\\' ? '/' : c;
  cases.push_back({slashes, itself});
  const std::string hardLink = WorkPath("жёсткая.mp4");
  ASSERT_TRUE(CreateHardLinkW(base::Utf8ToWide(hardLink).c_str(), base::Utf8ToWide(input).c_str(),
                              nullptr));
  cases.push_back({hardLink, itself});
  cases.push_back({"NUL", special});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(Convert(input, c.output, {}),
              base::Error::Fail("cannot write " + c.output + c.refusal));
    EXPECT_TRUE(Record().empty()) << "the library was called";
  }
  EXPECT_EQ(*fixtures::ReadBytes(input), *recording);
  EXPECT_EQ(*fixtures::ReadBytes(other), Bytes{7});
  EXPECT_TRUE(base::IsDirectory(WorkPath("папка.mp4")));
#ifndef _WIN32
  struct stat device {};
  ASSERT_EQ(::stat("/dev/full", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
  struct stat link {};
  ASSERT_EQ(::lstat(WorkPath("ссылка.mp4").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
#endif

  // A regular file of its own is replaced as before.
  EXPECT_FALSE(Convert(input, other, {}));
  EXPECT_EQ(Record()["output"], other);
}

TEST(LibraryNameTest, ExeExtensionPicksTheDll) {
#ifdef _WIN32
  constexpr bool kIgnoresCase = true;
#else
  constexpr bool kIgnoresCase = false;
#endif
  const struct {
    const char* executable;
    const char* library;
  } cases[] = {
      {"C:\\Program Files\\KADMIRA\\kdconverter.exe", "ffmpeg.dll"},
      {"/opt/kd/kdconverter", "ffmpeg.so"},
      {"C:\\kd.exe\\kdconverter", "ffmpeg.so"},
      {"kdconverter.exe.bak", "ffmpeg.so"},
      {"C:\\KD\\KDCONVERTER.EXE", kIgnoresCase ? "ffmpeg.dll" : "ffmpeg.so"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable);
    EXPECT_EQ(libraryFileName(c.executable), c.library);
  }
}

}  // namespace
}  // namespace kd::converter
