// input_watch_test.cpp - a change of an input between start and end is seen.
#include "kdffmpeg/input_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace kd::kdffmpeg {
namespace {

namespace fs = std::filesystem;

TEST(InputWatchTest, ACutGrownReplacedOrRemovedInputFails) {
  // The random number in the folder name keeps separate runs apart.
  const fs::path dir = fs::temp_directory_path() /
                       ("kdffmpeg-input-watch-" + std::to_string(std::random_device()()));
  fs::create_directories(dir);
  const std::string video = (dir / "video").string();
  const std::string audio = (dir / "audio").string();
  // std::ios::trunc makes each write leave a file of exactly `size` bytes, whatever the previous
  // case left there.
  const auto write = [](const std::string& path, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(size, 'v');
  };
  // Each case changes the inputs after Start and says whether Check must then fail: video cut,
  // audio grown, video replaced by another file, or video removed.
  const struct {
    const char* name;
    void (*change)(const std::string& video, const std::string& audio);
    bool changed;
  } cases[] = {
      {"unchanged", [](const std::string&, const std::string&) {}, false},
      {"video cut", [](const std::string& v, const std::string&) { fs::resize_file(v, 10); }, true},
      {"audio grown", [](const std::string&, const std::string& a) { fs::resize_file(a, 5000); },
       true},
      {"video replaced",
       [](const std::string& v, const std::string&) {
         // The replacement has the original's size of 1000 bytes, so the size alone cannot tell
         // the two files apart.
         const std::string other = v + ".new";
         std::ofstream(other, std::ios::binary) << std::string(1000, 'v');
         fs::rename(other, v);
       },
       true},
      {"video removed", [](const std::string& v, const std::string&) { fs::remove(v); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both inputs are written again before each case, so a change made by the previous case does
    // not carry over.
    write(video, 1000);
    write(audio, 300);
    const InputWatch watch = InputWatch::Start({video, audio});
    c.change(video, audio);
    const base::Error err = watch.Check();
    // The error's truth value must match whether the case changed anything; when it fails, its
    // text must be the fixed wording.
    EXPECT_EQ(static_cast<bool>(err), c.changed);
    if (err) {
      EXPECT_EQ(err.text(), "the recording changed while it was converted");
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kd::kdffmpeg
