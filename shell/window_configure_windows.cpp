// window_configure_windows.cpp - window settings applied to the native window.
#include <dwmapi.h>

#include <string>

#include "base/utf.h"
#include "shell/dpi_windows.h"
#include "shell/fatal.h"
#include "shell/window_windows.h"

namespace kd::shell {
namespace {

constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;

}  // namespace

void window::Configure(std::vector<Option> options) {
  const HWND h = windowHandle();
  // The scale is relative to 96 DPI: at 144 DPI it is 1.5.
  float scale = float(systemDPI()) * (1.0f / 96.0f);
  // The options are applied to a copy. Only the title, decoration and size limits are stored right
  // away; TopMost is stored after it is compared, and Mode and Size are not stored here.
  Config cnf = config;
  applyOptions(cnf, Metric{scale, scale}, options);
  config.Title = cnf.Title;
  config.Decorated = cnf.Decorated;
  config.MinSize = cnf.MinSize;
  config.MaxSize = cnf.MaxSize;
  // A title with an embedded NUL is fatal, since the wide title would be cut short at that point.
  if (cnf.Title.find('\0') != std::string::npos) fatal("invalid argument");
  SetWindowTextW(h, base::Utf8ToWide(cnf.Title).c_str());

  LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
  UINT swpStyle = SWP_NOZORDER | SWP_FRAMECHANGED;
  // When TopMost changes, SWP_NOZORDER is dropped so that the zorder argument takes effect.
  if (cnf.TopMost != config.TopMost) swpStyle = SWP_FRAMECHANGED;
  config.TopMost = cnf.TopMost;
  HWND zorder = config.TopMost ? HWND_TOPMOST : HWND_NOTOPMOST;

  int x = 0, y = 0, width = 0, height = 0;
  int showMode = SW_SHOWNORMAL;
  switch (cnf.Mode) {
    case WindowMode::Windowed: {
      style |= WS_OVERLAPPEDWINDOW;
      RECT wr{};
      GetWindowRect(h, &wr);
      x = wr.left;
      y = wr.top;
      width = cnf.Size.X;
      height = cnf.Size.Y;
      // A decorated window's requested size is a client size, so it is grown to the outer size
      // including the frame.
      if (cnf.Decorated) {
        RECT r{0, 0, width, height};
        AdjustWindowRectEx(&r, DWORD(style), FALSE, kExStyle);
        width = r.right - r.left;
        height = r.bottom - r.top;
      } else {
        // For an undecorated window, margins of -1 extend the DWM frame over the whole client
        // area.
        MARGINS margins{-1, -1, -1, -1};
        (void)DwmExtendFrameIntoClientArea(h, &margins);
      }
      showMode = SW_SHOWNORMAL;
      break;
    }
    case WindowMode::Fullscreen:
      style &= ~LONG_PTR(WS_OVERLAPPEDWINDOW);
      // Position and size are left to the maximised show, so the zero x, y, width and height
      // passed below are ignored.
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
  // When a non-zero maximum equals the minimum, the window cannot be resized, so it loses its
  // sizing border and maximise box.
  if (cnf.MaxSize != ui::ImagePoint{} && cnf.MaxSize == cnf.MinSize) {
    style &= ~LONG_PTR(WS_THICKFRAME | WS_MAXIMIZEBOX);
  }
  // In Windowed mode this moves the window to its current top-left corner with the new outer size.
  SetWindowPos(h, zorder, x, y, width, height, swpStyle);
  SetWindowLongPtrW(h, GWL_STYLE, style);
  ShowWindow(h, showMode);
}

}  // namespace kd::shell
