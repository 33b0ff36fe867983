// window_windows.cpp - the Win32 window driver: the window thread, creation,
// the message loop, settings, actions, cursors and GPU contexts.
#include "shell/window_windows.h"

#include <dwmapi.h>
#include <shellapi.h>
#include <shellscalingapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "base/channel.h"
#include "base/utf.h"
#include "shell/app.h"
#include "shell/drop_windows.h"
#include "shell/fatal.h"
#include "shell/system_library_windows.h"

namespace kd::shell {

namespace {

constexpr DWORD kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
constexpr DWORD kCreateStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;

// Outside the window record, whose HWND() hides the type in the macros.
const ::HWND kTopMost = HWND_TOPMOST;
const ::HWND kNoTopMost = HWND_NOTOPMOST;
const ::HWND kTop = HWND_TOP;

// The module, arrow cursor and class atom, set once by initResources.
struct {
  HINSTANCE module = nullptr;
  HCURSOR arrow = nullptr;
  ATOM atom = 0;
} procRes;

base::Error callFailed(const char* call, DWORD code) {
  return base::Error::Fail(std::string(call) + " failed: " + systemErrorText(code));
}

base::Error initResources() {
  SetProcessDPIAware();
  procRes.module = GetModuleHandleW(nullptr);
  if (procRes.module == nullptr) return callFailed("GetModuleHandleW", GetLastError());
  procRes.arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  if (procRes.arrow == nullptr) return callFailed("LoadCursorW", GetLastError());
  // No icon is no error: the class then has none.
  HICON icon = classIcon(procRes.module);
  const std::string& id = appID();
  if (id.find('\0') != std::string::npos) return base::Error::Fail("invalid argument");
  static std::wstring className;
  className = base::Utf8ToWide(id);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = kClassStyle;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = procRes.module;
  wc.hIcon = icon;
  wc.lpszClassName = className.c_str();
  procRes.atom = RegisterClassExW(&wc);
  if (procRes.atom == 0) return callFailed("RegisterClassExW", GetLastError());
  return {};
}

// True when initResources ran in this call; its error is then in err.
bool initResourcesOnce(base::Error& err) {
  static std::once_flag once;
  bool ranHere = false;
  std::call_once(once, [&] {
    ranHere = true;
    err = initResources();
  });
  return ranHere;
}

using GetDpiForWindowFunc = UINT(WINAPI*)(::HWND);
using GetDpiForMonitorFunc = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);

// Releases the screen DC on every way out.
class screenDC {
 public:
  screenDC() : dc(GetDC(nullptr)) {}
  ~screenDC() {
    if (dc != nullptr) ReleaseDC(nullptr, dc);
  }
  screenDC(const screenDC&) = delete;
  screenDC& operator=(const screenDC&) = delete;
  ::HDC dc;
};

int systemDPI() {
  static const auto getDpiForMonitor =
      systemProc<GetDpiForMonitorFunc>(L"shcore.dll", "GetDpiForMonitor");
  if (getDpiForMonitor != nullptr) {
    HMONITOR mon = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    UINT x = 0, y = 0;
    if (SUCCEEDED(getDpiForMonitor(mon, MDT_EFFECTIVE_DPI, &x, &y))) return int(x);
  }
  screenDC sdc;
  if (sdc.dc == nullptr) return 96;
  return GetDeviceCaps(sdc.dc, LOGPIXELSX);
}

int windowDPI(::HWND h) {
  static const auto getDpiForWindow =
      systemProc<GetDpiForWindowFunc>(L"user32.dll", "GetDpiForWindow");
  if (getDpiForWindow != nullptr) return int(getDpiForWindow(h));
  return systemDPI();
}

UINT showCommand(::HWND h) {
  WINDOWPLACEMENT p{};
  p.length = sizeof(p);
  GetWindowPlacement(h, &p);
  return p.showCmd;
}

LPCWSTR systemCursor(ui::Cursor c) {
  using ui::Cursor;
  switch (c) {
    case Cursor::Text:
    case Cursor::VerticalText:
      return MAKEINTRESOURCEW(32513);
    case Cursor::Pointer:
      return MAKEINTRESOURCEW(32649);
    case Cursor::Crosshair:
      return MAKEINTRESOURCEW(32515);
    case Cursor::AllScroll:
    case Cursor::Grab:
    case Cursor::Grabbing:
      return MAKEINTRESOURCEW(32646);
    case Cursor::ColResize:
    case Cursor::EastWestResize:
    case Cursor::WestResize:
    case Cursor::EastResize:
      return MAKEINTRESOURCEW(32644);
    case Cursor::RowResize:
    case Cursor::NorthSouthResize:
    case Cursor::NorthResize:
    case Cursor::SouthResize:
      return MAKEINTRESOURCEW(32645);
    case Cursor::NotAllowed:
      return MAKEINTRESOURCEW(32648);
    case Cursor::Wait:
      return MAKEINTRESOURCEW(32514);
    case Cursor::Progress:
      return MAKEINTRESOURCEW(32650);
    case Cursor::NorthWestResize:
    case Cursor::SouthEastResize:
    case Cursor::NorthWestSouthEastResize:
      return MAKEINTRESOURCEW(32642);
    case Cursor::NorthEastResize:
    case Cursor::SouthWestResize:
    case Cursor::NorthEastSouthWestResize:
      return MAKEINTRESOURCEW(32643);
    default:
      return nullptr;
  }
}

}  // namespace

std::string systemErrorText(DWORD code) {
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string text;
  if (n > 0 && buf != nullptr) {
    std::wstring w(buf, n);
    while (!w.empty() &&
           (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' ' || w.back() == L'.')) {
      w.pop_back();
    }
    text = base::WideToUtf8(w);
  }
  if (buf != nullptr) LocalFree(buf);
  if (text.empty()) {
    char num[32];
    std::snprintf(num, sizeof(num), "error %lu", static_cast<unsigned long>(code));
    text = num;
  }
  return text;
}

void windowMapType::Store(::HWND h, window* w) {
  std::lock_guard lock(mu);
  m[h] = w;
}

void windowMapType::Delete(::HWND h) {
  std::lock_guard lock(mu);
  m.erase(h);
}

window* windowMapType::Load(::HWND h) {
  std::lock_guard lock(mu);
  auto it = m.find(h);
  return it == m.end() ? nullptr : it->second;
}

windowMapType& windowMap() {
  static windowMapType m;
  return m;
}

window::window(callbacks& cb)
    : w(&cb), loop(std::make_shared<eventLoop>(cb, [this] { wakeup(); })) {}

base::Error window::init() {
  base::Error resErr;
  if (initResourcesOnce(resErr)) {
    if (resErr) return resErr;
  }
  ::HWND h = CreateWindowExW(kExStyle, MAKEINTATOM(procRes.atom), L"", kCreateStyle, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                             procRes.module, nullptr);
  if (h == nullptr) return callFailed("CreateWindowEx", GetLastError());
  // Wine has neither touch registration nor mouse-in-pointer mode and sends
  // no pointer messages; exactly that failure selects the mouse messages.
  if (!RegisterTouchWindow(h, 0)) {
    DWORD code = GetLastError();
    if (code != ERROR_CALL_NOT_IMPLEMENTED) return callFailed("RegisterTouchWindow", code);
    mouseMessages = true;
  }
  if (!EnableMouseInPointer(TRUE)) {
    DWORD code = GetLastError();
    if (code != ERROR_CALL_NOT_IMPLEMENTED) return callFailed("EnableMouseInPointer", code);
    mouseMessages = true;
  }
  ::HDC dc = GetDC(h);
  if (dc == nullptr) {
    DWORD code = GetLastError();
    DestroyWindow(h);
    return callFailed("GetDC", code);
  }
  hdc = dc;
  hwnd = h;
  wakeHWND.store(h);
  acceptDrops(hwnd);
  icons = applyWindowIcons(hwnd, windowDPI(hwnd));
  return {};
}

void window::runLoop() {
  for (;;) {
    bool anim = animating;
    if (anim && showCommand(hwnd) != SW_SHOWMINIMIZED) {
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
  UINT show = showCommand(hwnd);
  if (show != SW_SHOWMINIMIZED) {
    RECT cr{}, wr{};
    GetClientRect(hwnd, &cr);
    GetWindowRect(hwnd, &wr);
    config.Size = {int(cr.right - cr.left), int(cr.bottom - cr.top)};
    frameDims = {int(wr.right - wr.left) - config.Size.X, int(wr.bottom - wr.top) - config.Size.Y};
  }
  borderSize = {GetSystemMetrics(SM_CXSIZEFRAME), GetSystemMetrics(SM_CYSIZEFRAME)};
  LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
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
  float scale = float(windowDPI(hwnd)) * (1.0f / 96.0f);
  frameEvent fe;
  fe.event.Now = std::chrono::steady_clock::now();
  fe.event.metric = Metric{scale, scale};
  fe.event.Size = config.Size;
  fe.Sync = sync;
  ProcessEvent(fe);
}

void window::wakeup() {
  ::HWND h = wakeHWND.load();
  if (h == nullptr) return;  // destroyed: nothing is left to wake
  if (!PostMessageW(h, WM_USER, 0, 0)) {
    fatal("PostMessage failed: " + systemErrorText(GetLastError()));
  }
}

void window::Configure(std::vector<Option> options) {
  float scale = float(systemDPI()) * (1.0f / 96.0f);
  Config cnf = config;
  applyOptions(cnf, Metric{scale, scale}, options);
  config.Title = cnf.Title;
  config.Decorated = cnf.Decorated;
  config.MinSize = cnf.MinSize;
  config.MaxSize = cnf.MaxSize;
  if (cnf.Title.find('\0') != std::string::npos) fatal("invalid argument");
  SetWindowTextW(hwnd, base::Utf8ToWide(cnf.Title).c_str());

  LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  UINT swpStyle = SWP_NOZORDER | SWP_FRAMECHANGED;
  if (cnf.TopMost != config.TopMost) swpStyle = SWP_FRAMECHANGED;
  config.TopMost = cnf.TopMost;
  ::HWND zorder = config.TopMost ? kTopMost : kNoTopMost;

  int x = 0, y = 0, width = 0, height = 0;
  int showMode = SW_SHOWNORMAL;
  switch (cnf.Mode) {
    case WindowMode::Windowed: {
      style |= WS_OVERLAPPEDWINDOW;
      RECT wr{};
      GetWindowRect(hwnd, &wr);
      x = wr.left;
      y = wr.top;
      width = cnf.Size.X;
      height = cnf.Size.Y;
      if (cnf.Decorated) {
        RECT r{0, 0, width, height};
        AdjustWindowRectEx(&r, DWORD(style), FALSE, kExStyle);
        width = r.right - r.left;
        height = r.bottom - r.top;
      } else {
        MARGINS margins{-1, -1, -1, -1};
        (void)DwmExtendFrameIntoClientArea(hwnd, &margins);
      }
      showMode = SW_SHOWNORMAL;
      break;
    }
    case WindowMode::Fullscreen:
      style &= ~LONG_PTR(WS_OVERLAPPEDWINDOW);
      swpStyle |= SWP_NOSIZE | SWP_NOMOVE;
      showMode = SW_SHOWMAXIMIZED;
      break;
    case WindowMode::Minimized:
      style |= WS_OVERLAPPEDWINDOW;
      swpStyle |= SWP_NOSIZE | SWP_NOMOVE;
      showMode = SW_SHOWMINIMIZED;
      break;
    case WindowMode::Maximized:
      style |= WS_OVERLAPPEDWINDOW;
      swpStyle |= SWP_NOSIZE | SWP_NOMOVE;
      showMode = SW_SHOWMAXIMIZED;
      break;
    default:
      fatal("unknown WindowMode " + std::to_string(int(cnf.Mode)));
  }
  if (cnf.MaxSize != ui::ImagePoint{} && cnf.MaxSize == cnf.MinSize) {
    style &= ~LONG_PTR(WS_THICKFRAME | WS_MAXIMIZEBOX);
  }
  SetWindowPos(hwnd, zorder, x, y, width, height, swpStyle);
  SetWindowLongPtrW(hwnd, GWL_STYLE, style);
  ShowWindow(hwnd, showMode);
}

// The UI thread's calls keep the loop alive until they return.
WindowEvent window::Event() {
  std::shared_ptr<eventLoop> l = loop;
  return l->Event();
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

void window::Perform(WindowAction actions) {
  for (WindowAction bit = 1; bit != 0 && bit <= actions; bit <<= 1) {
    if ((actions & bit) == 0) continue;
    switch (bit) {
      case RaiseAction:
        SetForegroundWindow(hwnd);
        SetWindowPos(hwnd, kTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
        break;
      case CenterAction: {
        if (config.Mode != WindowMode::Windowed) break;
        RECT r{};
        GetWindowRect(hwnd, &r);
        MONITORINFO mi{};
        mi.cbSize = sizeof(mi);
        GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &mi);
        int width = r.right - r.left, height = r.bottom - r.top;
        int mw = mi.rcMonitor.right - mi.rcMonitor.left;
        int mh = mi.rcMonitor.bottom - mi.rcMonitor.top;
        // The monitor's origin is added so other monitors centre too.
        int x = mi.rcMonitor.left + (mw - width) / 2;
        int y = mi.rcMonitor.top + (mh - height) / 2;
        SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_FRAMECHANGED);
        break;
      }
      case CloseAction:
        (void)PostMessageW(hwnd, WM_CLOSE, 0, 0);
        break;
      default:
        break;
    }
  }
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

void window::SetCursor(ui::Cursor c) {
  HCURSOR arrow = procRes.arrow;
  HCURSOR next = arrow;
  if (c == ui::Cursor::None) {
    next = nullptr;
  } else if (c != ui::Cursor::Default) {
    LPCWSTR id = systemCursor(c);
    HCURSOR loaded = id != nullptr ? LoadCursorW(nullptr, id) : nullptr;
    next = loaded != nullptr ? loaded : arrow;
  }
  cursor = next;
  if (cursorIn) ::SetCursor(cursor);
}

void window::SetInputHint(uint8_t) {}

void window::ShowTextInput(bool) {}

void newWindow(callbacks& cb, std::vector<Option> options) {
  // Shared: the sender may still hold the hand-off when the receiver returns.
  auto created = std::make_shared<base::Channel<base::Token>>(0);
  std::thread([&cb, created, options = std::move(options)]() mutable {
    // A std::thread is one system thread for its whole life.
    auto win = std::make_unique<window>(cb);
    cb.SetDriver(win.get());
    base::Error err = win->init();
    if (err) {
      // Recorded before the caller is released, so the Window finds it.
      cb.ProcessEvent(DestroyEvent{err});
      created->Send({});
      return;
    }
    created->Send({});
    ::HWND h = win->hwnd;
    windowMap().Store(h, win.get());
    win->Configure(std::move(options));
    win->ProcessEvent(Win32ViewEvent{reinterpret_cast<uintptr_t>(h)});
    SetForegroundWindow(h);
    SetFocus(h);
    win->SetCursor(ui::Cursor::Default);
    win->runLoop();
    windowMap().Delete(h);
  }).detach();
  (void)created->Receive();
}

}  // namespace kd::shell
