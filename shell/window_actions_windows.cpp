// window_actions_windows.cpp - the window actions the driver performs.
#include "shell/window_windows.h"

namespace kd::shell {

void window::Perform(WindowAction actions) {
  const HWND h = windowHandle();
  // The loop visits each single-bit flag in turn and stops once the bit passes the highest one set
  // in actions: for 0b101 it tests 1, 2 and 4, and ends at 8. The bit != 0 test ends the loop if
  // the shift carries the bit out of the type.
  for (WindowAction bit = 1; bit != 0 && bit <= actions; bit <<= 1) {
    if ((actions & bit) == 0) continue;
    switch (bit) {
      case RaiseAction:
        SetForegroundWindow(h);
        SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
        break;
      case CenterAction: {
        // Centring applies only to a windowed window; in any other mode this action leaves the
        // window where it is.
        if (config.Mode != WindowMode::Windowed) break;
        RECT r{};
        GetWindowRect(h, &r);
        MONITORINFO mi{};
        mi.cbSize = sizeof(mi);
        // A window that lies on no monitor is centred on the primary monitor.
        GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTOPRIMARY), &mi);
        int width = r.right - r.left, height = r.bottom - r.top;
        int mw = mi.rcMonitor.right - mi.rcMonitor.left;
        int mh = mi.rcMonitor.bottom - mi.rcMonitor.top;
        // The monitor's origin is added so other monitors centre too.
        int x = mi.rcMonitor.left + (mw - width) / 2;
        int y = mi.rcMonitor.top + (mh - height) / 2;
        // The size stays the same and only the position moves: a 800-wide window on a 1920-wide
        // monitor at left 0 gets x = 560.
        SetWindowPos(h, nullptr, x, y, width, height, SWP_NOZORDER | SWP_FRAMECHANGED);
        break;
      }
      case CloseAction:
        (void)PostMessageW(h, WM_CLOSE, 0, 0);
        break;
      default:
        break;
    }
  }
}

}  // namespace kd::shell
