// live_window_test.cpp - the real-window harness of the Win32 driver's tests.
#include "shell/live_window_test.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/utf.h"
#include "shell/app.h"
#include "shell/new_context.h"

namespace kd::shell::testing {

// Wine gives no waitable handle for a host process, so the output file is
// moved into place only once complete, and that is awaited, bounded.
std::string host(const std::string& script) {
  // The process id and a counter give each call its own script and output names.
  static std::atomic<int> serial{0};
  char base[MAX_PATH];
  std::snprintf(base, sizeof(base), "/tmp/kd-w32-test-%lu-%d",
                static_cast<unsigned long>(GetCurrentProcessId()), serial++);
  const std::string sh = std::string(base) + ".sh", out = std::string(base) + ".out";
  {
    // Z: is Wine's drive for the host's root, so one path names the file on both sides; the braces
    // send the whole script's output through one redirection.
    std::ofstream file(base::Utf8ToWide("Z:" + sh).c_str(), std::ios::binary);
    file << "{ " << script << "\n} > " << out << ".part 2>&1; mv " << out << ".part " << out
         << "\n";
  }
  std::wstring cmd = base::Utf8ToWide("/bin/sh " + sh);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
    return {};
  }
  // Both handles are closed at once, since completion is seen through the output file, not the
  // process.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  const std::wstring file = base::Utf8ToWide("Z:" + out);
  // Polls at most 1200 times 50 ms, one minute; if the file never appears, the read below yields
  // "".
  for (int i = 0; i < 1200 && GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
    Sleep(50);
  }
  std::stringstream s;
  {
    std::ifstream in(file.c_str(), std::ios::binary);
    s << in.rdbuf();
  }
  DeleteFileW(file.c_str());
  DeleteFileW(base::Utf8ToWide("Z:" + sh).c_str());
  return s.str();
}

// Each name gets its NUL and the list one more, while an empty list gets two, so {L"a"} takes
// three units after the header. pFiles points just past the header, fWide marks UTF-16, and zeroed
// memory leaves the other fields 0.
HGLOBAL dropBlock(const std::vector<std::wstring>& names) {
  std::wstring all;
  for (const std::wstring& n : names) all += n + L'\0';
  all += names.empty() ? std::wstring(2, L'\0') : std::wstring(1, L'\0');
  size_t bytes = sizeof(DROPFILES) + all.size() * sizeof(wchar_t);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
  df->pFiles = sizeof(DROPFILES);
  df->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), all.data(),
              all.size() * sizeof(wchar_t));
  GlobalUnlock(mem);
  return mem;
}

bool haveDisplay() {
  if (std::getenv("DISPLAY") != nullptr) return true;
  ADD_FAILURE() << "no X display: run the tests through tools/test.sh";
  return false;
}

base::Error liveWindow::Run() {
  Startup();
  win.Option(options);
  ui::OpList ops;
  ::HWND hwnd = nullptr;
  // The helper thread sets scriptDone and this loop reads it; closing keeps CloseAction to a
  // single request.
  std::atomic<bool> scriptDone{false};
  bool closing = false;
  std::thread helper;
  base::Error result;
  for (;;) {
    WindowEvent e = win.Event();
    std::unique_lock lock(mu);
    if (onEvent) onEvent(e);
    if (auto* view = std::get_if<Win32ViewEvent>(&e); view != nullptr && view->Valid()) {
      hwnd = reinterpret_cast<::HWND>(view->HWND);
    }
    if (auto* d = std::get_if<DestroyEvent>(&e)) {
      result = d->Err;
      lock.unlock();
      cv.notify_all();
      break;
    }
    if (auto* fe = std::get_if<FrameEvent>(&e)) {
      ui::LayoutContext ctx = NewContext(ops, *fe);
      if (layout) layout(ctx);
      // The lock is dropped while the frame is submitted, so a waiting helper can check its
      // predicate meanwhile.
      lock.unlock();
      fe->Frame(ops);
      lock.lock();
      // The helper starts once, after a frame with a valid native window; its Invalidate after the
      // script gives this loop an event on which it sees scriptDone.
      if (!helper.joinable() && hwnd != nullptr) {
        helper = std::thread([this, hwnd, &scriptDone] {
          if (script) script(hwnd);
          scriptDone = true;
          win.Invalidate();
        });
      }
    }
    lock.unlock();
    cv.notify_all();
    if (scriptDone && !closing) {
      closing = true;
      win.Perform(CloseAction);
    }
  }
  // Joined before returning, as the helper refers to this function's scriptDone.
  if (helper.joinable()) helper.join();
  return result;
}

bool liveWindow::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  std::unique_lock lock(mu);
  // Returns the predicate's value, which is false on timeout.
  return cv.wait_for(lock, limit, done);
}

void liveWindow::OnWindowThread(std::function<void()> f) { win.Run(std::move(f)); }

}  // namespace kd::shell::testing
