// drop_windows.cpp - shell32's drop procedures, the drop target switch and
// the reading of one drop.
#include "shell/drop_windows.h"

#include <atomic>
#include <mutex>

#include "base/utf.h"
#include "shell/drop_target.h"
#include "shell/fatal.h"
#include "shell/system_library_windows.h"
#include "shell/window_windows.h"

namespace kd::shell {
namespace {

using DragAcceptFilesFunc = void(WINAPI*)(::HWND, BOOL);
using DragQueryFileWFunc = UINT(WINAPI*)(HDROP, UINT, LPWSTR, UINT);
using DragFinishFunc = void(WINAPI*)(HDROP);

// The last created window; never cleared. Process-wide because its reader,
// SetDropTarget, is a free function that the application's dialog threads
// call with no window in hand. Written whole by the window thread during
// creation, before any thread that reads it exists.
std::atomic<::HWND> dropHWND{nullptr};

// One shell32 procedure, found on its first call.
template <typename F>
class shellProc {
 public:
  explicit shellProc(const char* name) : name(name) {}
  F get() {
    std::call_once(once, [this] {
      base::Result<F> found = findSystemProc<F>("shell32.dll", name);
      if (!found) fatal(found.error().text());
      proc = *found;
    });
    return proc;
  }

 private:
  const char* name;
  std::once_flag once;
  F proc = nullptr;
};

struct dropProcedures {
  shellProc<DragAcceptFilesFunc> acceptFiles{"DragAcceptFiles"};
  shellProc<DragQueryFileWFunc> queryFile{"DragQueryFileW"};
  shellProc<DragFinishFunc> finish{"DragFinish"};
};

dropProcedures& procs() {
  static dropProcedures p;
  return p;
}

// Releases the drop on every way out of dropFiles.
class dropHandle {
 public:
  explicit dropHandle(HDROP h) : h(h) {}
  ~dropHandle() { procs().finish.get()(h); }
  dropHandle(const dropHandle&) = delete;
  dropHandle& operator=(const dropHandle&) = delete;
  HDROP h;
};

}  // namespace

void bindDropProcedures() { (void)procs(); }

void dragAcceptFiles(::HWND h, bool on) { procs().acceptFiles.get()(h, on ? TRUE : FALSE); }

std::vector<std::string> dropFiles(HDROP h) {
  dropHandle drop(h);
  DragQueryFileWFunc query = procs().queryFile.get();
  UINT count = query(h, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::string> files;
  files.reserve(count);
  std::wstring buffer(260, L'\0');
  for (UINT i = 0; i < count; ++i) {
    size_t need = size_t(query(h, i, nullptr, 0)) + 1;
    if (buffer.size() < need) buffer.assign(need, L'\0');
    UINT n = query(h, i, buffer.data(), UINT(buffer.size()));
    std::wstring_view name(buffer.data(), std::min<size_t>(n, buffer.size()));
    name = name.substr(0, name.find(L'\0'));
    // An empty name is no path: Wine's shell reads a drop of no files as one.
    if (!name.empty()) files.push_back(base::WideToUtf8(name));
  }
  return files;
}

void acceptDrops(::HWND h) {
  dragAcceptFiles(h, true);
  dropHWND.store(h);
}

void SetDropTarget(bool on) {
  ::HWND h = dropHWND.load();
  if (h != nullptr) dragAcceptFiles(h, on);
}

void window::dropped(HDROP h) {
  std::vector<std::string> files = dropFiles(h);
  if (files.empty()) return;
  ProcessEvent(DndEvent{std::move(files)});
  // A frame follows the drop.
  if (w != nullptr) w->Invalidate();
}

}  // namespace kd::shell
