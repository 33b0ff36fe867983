// live_window_test.h - a real window under the test display for the Win32
// driver's tests: the test thread serves its events while a script acts on
// it from a helper thread, and host commands run beside Wine.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "shell/window.h"
#include "ui/layout.h"

namespace kd::shell::testing {

/// Runs a shell command line on the host (the script may hold any text) and
/// returns its standard output, or "" after a minute without it.
std::string host(const std::string& script);

/// A drop block as the shell makes one (DROPFILES, each name and its NUL, a
/// closing NUL), for WM_DROPFILES or dropFiles, which free it.
HGLOBAL dropBlock(const std::vector<std::wstring>& names);

/// Fails the calling test when there is no X display to put windows on.
bool haveDisplay();

/// A Window served on the calling thread. Each frame is laid out by `layout`
/// and each event is seen by `onEvent`, both on the calling thread under the
/// run's lock; `script` runs on a helper thread with the native window once
/// the first frame is out, and the window closes when it returns.
class liveWindow {
 public:
  std::vector<kd::shell::Option> options;
  std::function<void(ui::LayoutContext&)> layout;
  std::function<void(const WindowEvent&)> onEvent;
  std::function<void(::HWND)> script;

  /// The DestroyEvent's error.
  base::Error Run();

  /// Helper thread: waits, for at most `limit`, until `done` holds; `done` is
  /// checked under the run's lock after each event.
  bool WaitUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));
  /// Any thread: asks for a frame.
  void Invalidate() { win.Invalidate(); }
  /// The Window's way in, as its driver has it; for the window thread.
  callbacks Callbacks() { return callbacks(win); }
  /// Helper thread: runs f on the window thread and waits for it.
  void OnWindowThread(std::function<void()> f);

 private:
  Window win;
  std::mutex mu;
  std::condition_variable cv;
};

}  // namespace kd::shell::testing
