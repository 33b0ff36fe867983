// test_support.cpp - the engine tests' private world.
#include "converter/test_support.h"

#include "base/environment.h"
#include "base/filesystem.h"
#include "base/path.h"

namespace kd::converter::testing {

namespace {

// An empty Error means success; on failure the test shows the error's text.
void Expect(const base::Error& err) { EXPECT_FALSE(err) << err.text(); }

}  // namespace

// On Windows builds the build path is prefixed with "Z:". For example, "/b/lib.so" becomes
// "Z:/b/lib.so".
std::string HostPath(std::string_view buildPath) {
#ifdef _WIN32
  return "Z:" + std::string(buildPath);  // Wine shows the host's root as Z:
#else
  return std::string(buildPath);
#endif
}

// Without root_ the test stops here. The Cyrillic folder names make every test work under
// non-ASCII paths. TMPDIR, TMP and TEMP all point at temp_, and KDTEST_RESULT is unset so that no
// earlier setting carries into this test.
void EngineTest::SetUp() {
  ASSERT_FALSE(root_.empty());
  temp_ = base::JoinPath(root_, "врем");
  work_ = base::JoinPath(root_, "Папка видео");
  record_ = base::JoinPath(root_, "record.txt");
  Expect(base::CreateDirectories(temp_));
  Expect(base::CreateDirectories(work_));
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) Expect(base::SetEnv(name, temp_));
  Expect(base::SetEnv("KDTEST_RECORD", record_));
  Expect(base::UnsetEnv("KDTEST_RESULT"));
#ifdef KD_TEST_LIBRARY
  Expect(base::SetEnv("KDFFMPEG_PATH", HostPath(KD_TEST_LIBRARY)));
#endif
}

// If temp_ cannot be listed, TempLeftovers returns a placeholder name. So a missing folder fails
// this check too, rather than looking empty.
void EngineTest::TearDown() {
  EXPECT_EQ(TempLeftovers(), std::vector<std::string>()) << "temporary files left behind";
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) Expect(base::UnsetEnv(name));
}

std::string EngineTest::WorkPath(std::string_view name) const {
  return base::JoinPath(work_, name);
}

std::string EngineTest::Write(std::string_view name, const fixtures::Bytes& bytes) {
  const std::string path = WorkPath(name);
  Expect(fixtures::WriteBytes(path, bytes));
  return path;
}

// A missing record file gives an empty map. Each line is split at its first '=', so "a=b=c" gives
// a → "b=c". Lines without '=' are skipped, and a repeated key keeps its last value.
std::map<std::string, std::string> EngineTest::Record() const {
  std::map<std::string, std::string> fields;
  base::Result<fixtures::Bytes> bytes = fixtures::ReadBytes(record_);
  if (!bytes) return fields;
  const std::string text(bytes->begin(), bytes->end());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    pos = end + 1;
  }
  return fields;
}

// A missing file yields empty bytes, the same result as an empty one.
fixtures::Bytes EngineTest::RecordedVideo() const {
  base::Result<fixtures::Bytes> bytes = fixtures::ReadBytes(record_ + ".video");
  return bytes ? *bytes : fixtures::Bytes();
}

fixtures::Bytes EngineTest::RecordedAudio() const {
  base::Result<fixtures::Bytes> bytes = fixtures::ReadBytes(record_ + ".audio");
  return bytes ? *bytes : fixtures::Bytes();
}

// Lists every entry left in temp_, whether file or folder.
std::vector<std::string> EngineTest::TempLeftovers() const {
  base::Result<std::vector<std::string>> names = base::ListDirectory(temp_);
  return names ? *names : std::vector<std::string>{"(temporary folder missing)"};
}

}  // namespace kd::converter::testing
