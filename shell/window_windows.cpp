// window_windows.cpp - the Win32 window driver: the window thread, creation,
// the message loop, size reports and drawing, and the GPU context.
#include "shell/window_windows.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "base/channel.h"
#include "shell/dpi_windows.h"
#include "shell/drop_windows.h"
#include "shell/fatal.h"
#include "shell/window_class_windows.h"

namespace kd::shell {

namespace {

constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
constexpr DWORD kCreateStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;

// A window being made, destroyed when the maker returns before it is kept.
// Keeps GetLastError() as it was, for the failure being reported.
class windowInMaking {
 public:
  explicit windowInMaking(HWND h) : h_(h) {}
  windowInMaking(const windowInMaking&) = delete;
  windowInMaking& operator=(const windowInMaking&) = delete;
  ~windowInMaking() {
    if (h_ == nullptr) return;
    const DWORD kept = GetLastError();
    DestroyWindow(h_);
    SetLastError(kept);
  }

  HWND Get() const { return h_; }
  /// The window is made: it lives on until the system destroys it.
  HWND Keep() { return std::exchange(h_, nullptr); }

 private:
  HWND h_;
};

UINT showCommand(HWND h) {
  WINDOWPLACEMENT p{};
  p.length = sizeof(p);
  GetWindowPlacement(h, &p);
  return p.showCmd;
}

}  // namespace

window::window(callbacks& cb, std::shared_ptr<base::WinHandle> thread)
    : w(&cb),
      loop(std::make_shared<eventLoop>(cb, [this] { wakeup(); })),
      thread(std::move(thread)) {}

base::Error window::init(const windowSetupCalls& calls) {
  if (base::Error err = initResourcesOnce()) return err;
  windowInMaking made(CreateWindowExW(kExStyle, MAKEINTATOM(windowClass().atom), L"", kCreateStyle,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                      nullptr, nullptr, windowClass().module, nullptr));
  const HWND h = made.Get();
  if (h == nullptr) return callFailed("CreateWindowEx", GetLastError());
  // Wine has neither touch registration nor mouse-in-pointer mode and sends
  // no pointer messages; exactly that failure selects the mouse messages.
  if (!calls.registerTouchWindow(h, 0)) {
    DWORD code = GetLastError();
    if (code != ERROR_CALL_NOT_IMPLEMENTED) return callFailed("RegisterTouchWindow", code);
    mouseMessages = true;
  }
  if (!calls.enableMouseInPointer(TRUE)) {
    DWORD code = GetLastError();
    if (code != ERROR_CALL_NOT_IMPLEMENTED) return callFailed("EnableMouseInPointer", code);
    mouseMessages = true;
  }
  windowDC own = windowDC::Of(h);
  if (!own) return callFailed("GetDC", GetLastError());
  dc = std::move(own);
  made.Keep();
  wakeHWND.store(h);
  acceptDrops(h);
  icons = applyWindowIcons(h, windowDPI(h));
  return {};
}

void window::serve(std::vector<Option> options) {
  HWND h = windowHandle();
  windowMap().Store(h, this);
  Configure(std::move(options));
  ProcessEvent(Win32ViewEvent{reinterpret_cast<uintptr_t>(h)});
  SetForegroundWindow(h);
  SetFocus(h);
  SetCursor(ui::Cursor::Default);
  runLoop();
  windowMap().Delete(h);
}

void window::runLoop() {
  for (;;) {
    bool anim = animating;
    if (anim && showCommand(windowHandle()) != SW_SHOWMINIMIZED) {
      MSG peek;
      if (!PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
        draw(false);
        continue;
      }
    }
    MSG msg;
    BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    if (r == -1) fatal("GetMessage failed");
    if (r == 0) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void window::update() {
  const HWND h = windowHandle();
  UINT show = showCommand(h);
  if (show != SW_SHOWMINIMIZED) {
    RECT cr{}, wr{};
    GetClientRect(h, &cr);
    GetWindowRect(h, &wr);
    config.Size = {int(cr.right - cr.left), int(cr.bottom - cr.top)};
    frameDims = {int(wr.right - wr.left) - config.Size.X, int(wr.bottom - wr.top) - config.Size.Y};
  }
  borderSize = {GetSystemMetrics(SM_CXSIZEFRAME), GetSystemMetrics(SM_CYSIZEFRAME)};
  LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
  if (show == SW_SHOWMAXIMIZED) {
    config.Mode =
        (style & WS_OVERLAPPEDWINDOW) != 0 ? WindowMode::Maximized : WindowMode::Fullscreen;
  } else {
    config.Mode = WindowMode::Windowed;
  }
  ProcessEvent(ConfigEvent{config});
  draw(true);
}

void window::draw(bool sync) {
  if (config.Size.X == 0 || config.Size.Y == 0) return;
  float scale = float(windowDPI(windowHandle())) * (1.0f / 96.0f);
  frameEvent fe;
  fe.event.Now = std::chrono::steady_clock::now();
  fe.event.metric = Metric{scale, scale};
  fe.event.Size = config.Size;
  fe.Sync = sync;
  ProcessEvent(fe);
}

void window::wakeup() {
  HWND h = wakeHWND.load();
  if (h == nullptr) return;  // destroyed: nothing is left to wake
  if (!PostMessageW(h, WM_USER, 0, 0)) {
    fatal("PostMessage failed: " + systemErrorText(GetLastError()));
  }
}

// The UI thread's calls keep the loop alive until they return.
WindowEvent window::Event() {
  std::shared_ptr<eventLoop> l = loop;
  std::shared_ptr<base::WinHandle> t = thread;
  WindowEvent e = l->Event();
  // The window is gone once its thread has finished tearing it down.
  if (std::holds_alternative<DestroyEvent>(e) && t->isValid()) {
    WaitForSingleObject(t->Get(), INFINITE);
  }
  return e;
}

void window::Frame(ui::OpList& list) {
  std::shared_ptr<eventLoop> l = loop;
  l->Frame(list);
}

void window::Invalidate() { (void)loop->Invalidate(); }

base::Result<std::unique_ptr<context>> window::NewContext() {
  std::vector<gpuAPI> apis = gpuAPIs();
  if (apis.empty()) return base::Error::Fail("NewContext: no available GPU drivers");
  std::stable_sort(apis.begin(), apis.end(),
                   [](const gpuAPI& a, const gpuAPI& b) { return a.priority < b.priority; });
  std::string tried;
  for (const gpuAPI& api : apis) {
    auto ctx = api.initializer(*this);
    if (ctx.ok()) return ctx;
    if (!tried.empty()) tried += ", ";
    tried += ctx.error().text();
  }
  return base::Error::Fail("NewContext: failed to create a GPU device, tried: " + tried);
}

void window::ProcessEvent(const kd::shell::Event& event) {
  if (w != nullptr) w->ProcessEvent(event);
  loop->FlushEvents();
}

void window::Run(std::function<void()> f) { loop->Run(std::move(f)); }

void window::SetAnimating(bool anim) {
  // Turned on while a message sent from another thread is handled, GetMessageW
  // would go on waiting for a posted message before the next frame: wake it.
  bool start = anim && !animating;
  animating = anim;
  if (start) wakeup();
}

void window::SetInputHint(uint8_t) {}

void window::ShowTextInput(bool) {}

void newWindow(callbacks& cb, std::vector<Option> options) {
  // Shared: the sender may still hold the hand-off when the receiver returns.
  auto created = std::make_shared<base::Channel<base::Token>>(0);
  std::thread([&cb, created, options = std::move(options)]() mutable {
    // A std::thread is one system thread for its whole life.
    HANDLE self = nullptr;
    (void)DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self,
                          SYNCHRONIZE, FALSE, 0);
    auto win = std::make_unique<window>(cb, std::make_shared<base::WinHandle>(self));
    cb.SetDriver(win.get());
    base::Error err = win->init();
    if (err) {
      // Recorded before the caller is released, so the Window finds it.
      cb.ProcessEvent(DestroyEvent{err});
      created->Send({});
      return;
    }
    created->Send({});
    win->serve(std::move(options));
  }).detach();
  (void)created->Receive();
}

}  // namespace kd::shell
