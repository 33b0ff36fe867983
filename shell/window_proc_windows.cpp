// window_proc_windows.cpp - the window procedure: input translation, the
// undecorated window's non-client answers, size and destroy reporting.
//
// In order: hit codes, modifiers, key names and buttons (no window needed);
// pointer and scroll events; windowProc and window::message, the dispatch;
// then one method per kind of message, the mouse messages last.
#include <windowsx.h>

#include <chrono>
#include <iterator>
#include <string_view>

#include "base/utf.h"
#include "shell/launch_url.h"
#include "shell/printable.h"
#include "shell/url_scheme_windows.h"
#include "shell/window_windows.h"

namespace kd::shell {

namespace {

constexpr WORD kMousePointerID = 1;  // the id Windows gives the mouse pointer

std::chrono::nanoseconds messageTime() {
  return std::chrono::milliseconds(static_cast<DWORD>(GetMessageTime()));
}

bool isMaximized(::HWND h) {
  WINDOWPLACEMENT p{};
  p.length = sizeof(p);
  GetWindowPlacement(h, &p);
  return p.showCmd == SW_SHOWMAXIMIZED;
}

// A pointer can be gone by the time its message is handled: no data then.
std::optional<POINTER_INFO> pointerInfo(WPARAM wParam) {
  POINTER_INFO info{};
  if (!GetPointerInfo(LOWORD(wParam), &info)) return std::nullopt;
  return info;
}

ui::Event cancelEvent() {
  ui::PointerEvent e;
  e.Kind = ui::PointerKind::Cancel;
  return e;
}

// The keys with a name of their own; digits, letters and F1 to F12 are
// named by their ranges in convertKeyCode.
struct keyName {
  WPARAM code;
  std::string_view name;
};
constexpr keyName kKeyNames[] = {
    {VK_BACK, "⌫"},       {VK_TAB, "Tab"},     {VK_RETURN, "⏎"},    {VK_SHIFT, "Shift"},
    {VK_CONTROL, "Ctrl"}, {VK_MENU, "Alt"},    {VK_ESCAPE, "⎋"},    {VK_SPACE, "Space"},
    {VK_PRIOR, "⇞"},      {VK_NEXT, "⇟"},      {VK_END, "⇲"},       {VK_HOME, "⇱"},
    {VK_LEFT, "←"},       {VK_UP, "↑"},        {VK_RIGHT, "→"},     {VK_DOWN, "↓"},
    {VK_DELETE, "⌦"},     {VK_LWIN, "Super"},  {VK_RWIN, "Super"},  {VK_OEM_1, ";"},
    {VK_OEM_PLUS, "+"},   {VK_OEM_COMMA, ","}, {VK_OEM_MINUS, "-"}, {VK_OEM_PERIOD, "."},
    {VK_OEM_2, "/"},      {VK_OEM_3, "`"},     {VK_OEM_4, "["},     {VK_OEM_5, "\\"},
    {VK_OEM_102, "\\"},   {VK_OEM_6, "]"},     {VK_OEM_7, "'"},
};

// A code named twice would hide its second name.
constexpr bool eachCodeOnce() {
  for (size_t i = 0; i < std::size(kKeyNames); ++i) {
    for (size_t j = i + 1; j < std::size(kKeyNames); ++j) {
      if (kKeyNames[i].code == kKeyNames[j].code) return false;
    }
  }
  return true;
}
static_assert(eachCodeOnce());

// A forwarded URL: zero-terminated UTF-16 within cbData bytes; none when
// the payload is malformed.
std::optional<std::string> copyDataText(const COPYDATASTRUCT& cds) {
  if (cds.lpData == nullptr || cds.cbData % sizeof(wchar_t) != 0) return std::nullopt;
  std::wstring_view units(static_cast<const wchar_t*>(cds.lpData), cds.cbData / sizeof(wchar_t));
  size_t end = units.find(L'\0');
  if (end == std::wstring_view::npos) return std::nullopt;
  return base::WideToUtf8(units.substr(0, end));
}

}  // namespace

int hitCode(ui::ImagePoint border, ui::ImagePoint size, WindowMode mode, bool overMoveArea, int x,
            int y) {
  if (mode == WindowMode::Windowed) {
    bool top = y <= border.Y, bottom = y >= size.Y - border.Y;
    bool left = x <= border.X, right = x >= size.X - border.X;
    if (top && left) return HTTOPLEFT;
    if (top && right) return HTTOPRIGHT;
    if (bottom && left) return HTBOTTOMLEFT;
    if (bottom && right) return HTBOTTOMRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
  }
  return overMoveArea ? HTCAPTION : HTCLIENT;
}

int window::hitTest(int x, int y) {
  bool move = false;
  // The move area is asked for only where no resize border answers.
  int code = hitCode(borderSize, config.Size, config.Mode, false, x, y);
  if (code != HTCLIENT) return code;
  if (w != nullptr) {
    std::optional<WindowAction> a = w->ActionAt(ui::Point{float(x), float(y)});
    move = a.has_value() && *a == MoveAction;
  }
  return move ? HTCAPTION : HTCLIENT;
}

ui::Modifiers getModifiers() {
  // GetKeyState's key-down bit is the sign of its SHORT, and a down key reads
  // negative with bits 7 to 15 all set, so 0x1000 tells the same; the low
  // bit is the toggle state and must not count.
  auto held = [](int vk) { return (GetKeyState(vk) & 0x1000) != 0; };
  ui::Modifiers m = 0;
  if (held(VK_LWIN) || held(VK_RWIN)) m |= ui::ModSuper;
  if (held(VK_MENU)) m |= ui::ModAlt;
  if (held(VK_CONTROL)) m |= ui::ModCtrl;
  if (held(VK_SHIFT)) m |= ui::ModShift;
  return m;
}

std::optional<std::string> convertKeyCode(WPARAM code) {
  if (code >= '0' && code <= '9') return std::string(1, char(code));
  if (code >= 'A' && code <= 'Z') return std::string(1, char(code));
  if (code >= VK_F1 && code <= VK_F12) return "F" + std::to_string(code - VK_F1 + 1);
  for (const keyName& k : kKeyNames) {
    if (k.code == code) return std::string(k.name);
  }
  return std::nullopt;
}

POINT coordsFromlParam(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

ui::Buttons getPointerButtons(uint32_t flags) {
  ui::Buttons b = 0;
  if (flags & POINTER_FLAG_FIRSTBUTTON) b |= ui::ButtonPrimary;
  if (flags & POINTER_FLAG_SECONDBUTTON) b |= ui::ButtonSecondary;
  if (flags & POINTER_FLAG_THIRDBUTTON) b |= ui::ButtonTertiary;
  if (flags & POINTER_FLAG_FOURTHBUTTON) b |= ui::ButtonFourth;
  if (flags & POINTER_FLAG_FIFTHBUTTON) b |= ui::ButtonFifth;
  return b;
}

ui::Buttons mouseButtons(WPARAM wParam) {
  ui::Buttons b = 0;
  if (wParam & MK_LBUTTON) b |= ui::ButtonPrimary;
  if (wParam & MK_RBUTTON) b |= ui::ButtonSecondary;
  if (wParam & MK_MBUTTON) b |= ui::ButtonTertiary;
  if (wParam & MK_XBUTTON1) b |= ui::ButtonFourth;
  if (wParam & MK_XBUTTON2) b |= ui::ButtonFifth;
  return b;
}

void window::pointerUpdate(ui::PointerKind kind, ui::PointerSource source, ui::PointerID id,
                           ui::Buttons buttons, POINT screen) {
  if (!config.Focused) SetFocus(windowHandle());
  ScreenToClient(windowHandle(), &screen);
  ui::PointerEvent e;
  e.Kind = kind;
  e.Source = source;
  e.ID = id;
  e.Buttons = buttons;
  e.Position = {float(screen.x), float(screen.y)};
  e.Time = messageTime();
  e.Modifiers = getModifiers();
  ProcessEvent(ui::Event{e});
}

void window::scrollEvent(WPARAM wParam, LPARAM lParam, bool horizontal, ui::Modifiers mods,
                         ui::Buttons buttons) {
  POINT p = coordsFromlParam(lParam);
  ScreenToClient(windowHandle(), &p);
  float d = float(GET_WHEEL_DELTA_WPARAM(wParam));
  ui::PointerEvent e;
  e.Kind = ui::PointerKind::Scroll;
  e.Source = ui::PointerSource::Mouse;
  e.ID = 0;
  e.Buttons = buttons;
  e.Position = {float(p.x), float(p.y)};
  if (horizontal) {
    e.Scroll = {d, 0};
  } else if (mods == ui::ModShift) {
    e.Scroll = {-d, 0};
  } else {
    e.Scroll = {0, -d};
  }
  e.Time = messageTime();
  e.Modifiers = mods;
  ProcessEvent(ui::Event{e});
}

ui::PointerKind pointerKind(UINT msg, const POINTER_INFO& info) {
  if ((info.pointerFlags & POINTER_FLAG_CANCELED) != 0 || msg == WM_POINTERCAPTURECHANGED) {
    return ui::PointerKind::Cancel;
  }
  switch (info.ButtonChangeType) {
    case POINTER_CHANGE_FIRSTBUTTON_DOWN:
    case POINTER_CHANGE_SECONDBUTTON_DOWN:
    case POINTER_CHANGE_THIRDBUTTON_DOWN:
    case POINTER_CHANGE_FOURTHBUTTON_DOWN:
    case POINTER_CHANGE_FIFTHBUTTON_DOWN:
      return ui::PointerKind::Press;
    case POINTER_CHANGE_FIRSTBUTTON_UP:
    case POINTER_CHANGE_SECONDBUTTON_UP:
    case POINTER_CHANGE_THIRDBUTTON_UP:
    case POINTER_CHANGE_FOURTHBUTTON_UP:
    case POINTER_CHANGE_FIFTHBUTTON_UP:
      return ui::PointerKind::Release;
    default:
      return ui::PointerKind::Move;
  }
}

LRESULT CALLBACK windowProc(::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  window* win = windowMap().Load(hwnd);
  if (win == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return win->message(hwnd, msg, wParam, lParam);
}

LRESULT window::message(::HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Destroyed: what still arrives, such as WM_NCDESTROY, is the system's.
  if (!dc) return DefWindowProcW(h, msg, wParam, lParam);
  switch (msg) {
    case WM_DESTROY:
      destroyed();
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      config.Focused = msg == WM_SETFOCUS;
      ProcessEvent(ConfigEvent{config});
      break;
    case WM_PAINT:
      draw(true);
      break;
    case WM_ERASEBKGND:
      return 1;  // never erased: each frame covers the whole client area
    case WM_CANCELMODE:
      ProcessEvent(cancelEvent());
      break;
    case WM_SETCURSOR:
      return cursorMessage(msg, wParam, lParam);
    case WM_GETMINMAXINFO:
    case WM_WINDOWPOSCHANGED:
    case WM_STYLECHANGED:
    case WM_DPICHANGED:
      return sizeMessage(msg, wParam, lParam);
    case WM_COPYDATA:
      return copyData(msg, wParam, lParam);
    case WM_NCCALCSIZE:
    case WM_NCHITTEST:
      return nonClientMessage(msg, wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      return keyMessage(msg, wParam, lParam);
    case WM_CHAR:
    case WM_UNICHAR:
      return charMessage(msg, wParam);
    case WM_POINTERUPDATE:
    case WM_POINTERDOWN:
    case WM_POINTERUP:
    case WM_POINTERCAPTURECHANGED:
    case WM_POINTERWHEEL:
    case WM_POINTERHWHEEL:
      return pointerMessage(msg, wParam, lParam);
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
      return imeMessage(msg, lParam);
    case WM_DROPFILES:
      dropped(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_USER:
      loop->Wakeup();
      loop->FlushEvents();
      break;
    default:
      if (mouseMessages) mouseMessage(msg, wParam, lParam);
      break;
  }
  return defaultProc(msg, wParam, lParam);
}

LRESULT window::defaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(windowHandle(), msg, wParam, lParam);
}

void window::destroyed() {
  ProcessEvent(Win32ViewEvent{});
  ProcessEvent(DestroyEvent{});
  w = nullptr;
  wakeHWND.store(nullptr);
  // The DC goes back while its window still exists, and the record forgets
  // the window with it.
  dc.Release();
  PostQuitMessage(0);
}

LRESULT window::cursorMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  cursorIn = LOWORD(lParam) == HTCLIENT;
  if (!cursorIn) return defaultProc(msg, wParam, lParam);
  ::SetCursor(cursor);
  return 1;
}

LRESULT window::sizeMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<MINMAXINFO*>(lParam);
      ui::ImagePoint frame = config.Decorated ? frameDims : ui::ImagePoint{};
      if (config.MinSize.X > 0 || config.MinSize.Y > 0) {
        mm->ptMinTrackSize = POINT{config.MinSize.X + frame.X, config.MinSize.Y + frame.Y};
      }
      if (config.MaxSize.X > 0 || config.MaxSize.Y > 0) {
        mm->ptMaxTrackSize = POINT{config.MaxSize.X + frame.X, config.MaxSize.Y + frame.Y};
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGED:
      update();
      return 0;
    case WM_STYLECHANGED:
      update();
      return defaultProc(msg, wParam, lParam);
    case WM_DPICHANGED:
      return 1;  // the window keeps its size and position
    default:
      return defaultProc(msg, wParam, lParam);
  }
}

LRESULT window::nonClientMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (config.Decorated) return defaultProc(msg, wParam, lParam);
  if (msg == WM_NCHITTEST) {
    POINT p = coordsFromlParam(lParam);
    ScreenToClient(windowHandle(), &p);
    return hitTest(p.x, p.y);
  }
  // WM_NCCALCSIZE: the client area is the whole window, or the monitor's
  // work area when maximised.
  if (wParam != TRUE) return 0;
  if (isMaximized(windowHandle())) {
    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(MonitorFromWindow(windowHandle(), MONITOR_DEFAULTTOPRIMARY), &mi);
    params->rgrc[0] = mi.rcWork;
  }
  return 0;
}

LRESULT window::keyMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  std::optional<std::string> name = convertKeyCode(wParam);
  if (!name) return defaultProc(msg, wParam, lParam);
  const bool system = msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP;
  ui::KeyEvent e;
  e.Name = *name;
  e.Modifiers = getModifiers();
  e.State = (msg == WM_KEYUP || msg == WM_SYSKEYUP) ? ui::KeyState::Release : ui::KeyState::Press;
  ProcessEvent(ui::Event{e});
  // The default handling of F10 would open the window menu; Alt+F4 and the
  // rest still reach it after their key event.
  if (wParam == VK_F10 && system) return 0;
  return defaultProc(msg, wParam, lParam);
}

LRESULT window::charMessage(UINT msg, WPARAM wParam) {
  if (msg == WM_UNICHAR && wParam == UNICODE_NOCHAR) return 1;  // the probe for WM_UNICHAR
  uint32_t cp = uint32_t(wParam);
  if (isPrintable(cp) && w != nullptr) {
    w->EditorInsert(base::Utf32ToUtf8(std::u32string(1, char32_t(cp))));
    loop->FlushEvents();
  }
  return 1;
}

LRESULT window::copyData(UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (cds == nullptr || cds->dwData != kLaunchURLMarker) return defaultProc(msg, wParam, lParam);
  if (urlSchemeList().empty()) return 1;
  std::optional<std::string> url = copyDataText(*cds);
  if (url && processURLEvent(*url)) Perform(RaiseAction);
  return 1;
}

LRESULT window::pointerMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_POINTERWHEEL || msg == WM_POINTERHWHEEL) {
    ui::Modifiers mods = getModifiers();
    if (std::optional<POINTER_INFO> info = pointerInfo(wParam)) {
      scrollEvent(wParam, lParam, msg == WM_POINTERHWHEEL, mods,
                  getPointerButtons(info->pointerFlags));
    }
    return defaultProc(msg, wParam, lParam);
  }
  if (msg == WM_POINTERDOWN) SetCapture(windowHandle());
  if (msg == WM_POINTERUP) ReleaseCapture();
  std::optional<POINTER_INFO> info = pointerInfo(wParam);
  if (info) {
    ui::PointerSource source =
        info->pointerType == PT_MOUSE ? ui::PointerSource::Mouse : ui::PointerSource::Touch;
    pointerUpdate(pointerKind(msg, *info), source, LOWORD(wParam),
                  getPointerButtons(info->pointerFlags), coordsFromlParam(lParam));
  } else if (msg == WM_POINTERCAPTURECHANGED) {
    // The capture's loss still cancels; a vanished pointer's move or press
    // is skipped.
    ProcessEvent(cancelEvent());
  }
  return defaultProc(msg, wParam, lParam);
}

// The same events by the same rules as the pointer messages, with the mouse
// as pointer 1.
void window::mouseMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  auto screen = [&] {
    POINT p = coordsFromlParam(lParam);
    ClientToScreen(windowHandle(), &p);
    return p;
  };
  auto mouse = [&](ui::PointerKind kind, ui::Buttons buttons) {
    pointerUpdate(kind, ui::PointerSource::Mouse, kMousePointerID, buttons, screen());
  };
  switch (msg) {
    case WM_MOUSEMOVE:
      mouse(ui::PointerKind::Move, mouseButtons(wParam));
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      SetCapture(windowHandle());
      mouseCaptured = true;
      mouse(ui::PointerKind::Press, mouseButtons(wParam));
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
      // Our own release is no loss of capture.
      mouseCaptured = false;
      ReleaseCapture();
      mouse(ui::PointerKind::Release, mouseButtons(wParam));
      break;
    case WM_CAPTURECHANGED:
      if (mouseCaptured && reinterpret_cast<::HWND>(lParam) != windowHandle()) {
        mouseCaptured = false;
        mouse(ui::PointerKind::Cancel, 0);
      }
      break;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      scrollEvent(wParam, lParam, msg == WM_MOUSEHWHEEL, getModifiers(),
                  mouseButtons(LOWORD(wParam)));
      break;
    default:
      break;
  }
}

}  // namespace kd::shell
