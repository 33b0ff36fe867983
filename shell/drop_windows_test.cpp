// drop_windows_test.cpp - file drops: the reading of one drop from an
// in-process drop block, and real drops over X drag-and-drop onto the window.
#include "shell/drop_windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/utf.h"
#include "shell/app.h"
#include "shell/drop_target.h"
#include "shell/live_window_test.h"

namespace kd::shell {
namespace {

using testing::host;
using testing::liveWindow;

// Each case builds a drop block from its wide names and reads it with dropFiles. It then checks
// the UTF-8 list and that the block no longer exists, since dropFiles releases the drop on every
// return.
TEST(DropFiles, ReadsEveryNameInOrderAndReleasesTheDrop) {
  Startup();
  // About 40 000 wide characters, far past the 260-unit buffer dropFiles starts with, so the
  // buffer must grow to the queried length plus one.
  const std::wstring longName = L"C:\\" + std::wstring(40000, L'd') + L".h264";
  // The cases cover non-ASCII and astral names, an empty drop, and a 303-unit name that grows the
  // buffer, followed by a short name read through the grown buffer. The last case is an unpaired
  // surrogate, which the conversion replaces instead of dropping.
  struct Case {
    const char* name;
    std::vector<std::wstring> in;
    std::vector<std::string> want;
  } cases[] = {
      {"three",
       {L"C:\\a.avi", L"C:\\Папка\\б.h264", L"C:\\c \U0001F600.mp4"},
       {"C:\\a.avi", "C:\\Папка\\б.h264", "C:\\c \U0001F600.mp4"}},
      {"none", {}, {}},
      {"past the first buffer, then short again",
       {L"C:\\" + std::wstring(300, L'x'), L"C:\\y"},
       {"C:\\" + std::string(300, 'x'), "C:\\y"}},
      {"longer than any system path", {longName}, {base::WideToUtf8(longName)}},
      {"unpaired surrogate",
       {std::wstring(L"C:\\a") + wchar_t(0xD800) + L"b"},
       {"C:\\a\xEF\xBF\xBD"
        "b"}},
  };
  // SCOPED_TRACE tags any failure below with the case name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL mem = testing::dropBlock(c.in);
    EXPECT_EQ(dropFiles(static_cast<HDROP>(mem)), c.want);
    // DragFinish frees the block: the handle is gone.
    EXPECT_EQ(GlobalSize(mem), 0u);
  }
}

// The Wine path of a host path.
std::string winePath(const std::string& path) {
  // For example "/tmp/a" becomes "Z:\tmp\a": the prefix is added and every slash is turned.
  std::string out = "Z:" + path;
  for (char& ch : out) {
    if (ch == '/') ch = '\\';
  }
  return out;
}

// Single quotes keep spaces and non-ASCII characters of a path together as one shell word.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

TEST(DropFiles, RealDropsFromAnXDragSource) {
  // Without a display the test returns at once and passes.
  if (!testing::haveDisplay()) return;
  // The folder name carries the process id, so each test process works in its own folder.
  const std::string dir = "/tmp/kd-drop-" + std::to_string(GetCurrentProcessId());
  const std::string deep = dir + "/" + std::string(150, 'd');
  const std::vector<std::string> files = {
      dir + "/first.h264",
      dir + "/Папка видео/запись 1.avi",
      dir + "/клип \U0001F3A5.mp4",
      deep + "/" + std::string(300 - deep.size() - 6, 'f') + ".h265",
  };
  // deep + "/" + (300 − deep.size() − 6) f's + ".h265" gives deep.size() + 1 + 300 − deep.size() −
  // 6 + 5 = 300 characters, past dropFiles' first buffer.
  ASSERT_EQ(files[3].size(), 300u);
  // A single host command makes both folders and touches all four files.
  std::string make = "mkdir -p " + quoted(dir + "/Папка видео") + " " + quoted(deep) + " && touch";
  for (const std::string& f : files) make += " " + quoted(f);
  host(make);

  // No window exists yet in this process: this does nothing, and the window
  // starts with dropping on.
  SetDropTarget(false);
  // drops collects each DndEvent's list. framesAfterDrop counts FrameEvents once a drop has
  // arrived, which shows that the Invalidate after a drop produced a frame.
  std::vector<std::vector<std::string>> drops;
  int framesAfterDrop = 0;
  std::string refused, taken;
  liveWindow live;
  live.options = {Title("kd-drop-test"), Size(300, 200), Decorated(false)};
  live.onEvent = [&](const WindowEvent& e) {
    if (auto* d = std::get_if<DndEvent>(&e)) drops.push_back(d->Files);
    if (std::holds_alternative<FrameEvent>(e) && !drops.empty()) ++framesAfterDrop;
  };
  const std::string tool = std::string(KD_SOURCE_DIR) + "/tests/tools/xdnd_drop.py";
  // Finds the window by its title and runs the X drag tool on it. It appends the tool's exit code
  // as "status N" so the checks can tell a taken drop (0) from a refused one (2).
  auto drop = [&](const std::vector<std::string>& paths) {
    std::string cmd = "id=$(xdotool search --onlyvisible --name kd-drop-test | head -1); " + tool +
                      " --window $id";
    for (const std::string& p : paths) cmd += " " + quoted(p);
    return host(cmd + "; echo \"status $?\"");
  };
  live.script = [&](::HWND) {
    // Wait until the window is on the display.
    host(
        "for i in $(seq 100); do xdotool search --onlyvisible --name kd-drop-test && break; "
        "sleep 0.1; done");
    // The first drop carries three files in one gesture; the second carries only the 300-character
    // path.
    EXPECT_NE(drop({files[0], files[1], files[2]}).find("status 0"), std::string::npos);
    EXPECT_NE(drop({files[3]}).find("status 0"), std::string::npos);
    // Both drops must arrive before dropping is switched off, so a late delivery cannot be taken
    // for the refused drop.
    live.WaitUntil([&] { return drops.size() >= 2; });
    SetDropTarget(false);
    // With dropping off, the tool is expected to report status 2, and no DndEvent should follow.
    refused = drop({files[0]});
    SetDropTarget(true);
    taken = drop({files[1]});
    // Three drops in all, plus at least one frame after the first drop.
    live.WaitUntil([&] { return drops.size() >= 3 && framesAfterDrop > 0; });
  };
  base::Error err = live.Run();
  // The folder is removed before any check, so a failing ASSERT further down cannot leave it
  // behind.
  host("rm -rf " + quoted(dir));
  EXPECT_FALSE(err) << err.text();
  EXPECT_NE(refused.find("status 2"), std::string::npos) << refused;
  EXPECT_NE(taken.find("status 0"), std::string::npos) << taken;
  // ASSERT, since the indexing below needs exactly three entries.
  ASSERT_EQ(drops.size(), 3u);
  EXPECT_EQ(drops[0],
            (std::vector<std::string>{winePath(files[0]), winePath(files[1]), winePath(files[2])}));
  EXPECT_EQ(drops[1], (std::vector<std::string>{winePath(files[3])}));
  EXPECT_EQ(drops[2], (std::vector<std::string>{winePath(files[1])}));
  EXPECT_GT(framesAfterDrop, 0);
}

}  // namespace
}  // namespace kd::shell
