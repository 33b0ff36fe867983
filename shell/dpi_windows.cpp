// dpi_windows.cpp - DPI queries over user32, shcore and gdi32.
#include "shell/dpi_windows.h"

#include <shellscalingapi.h>

#include "shell/system_library_windows.h"

namespace kd::shell {
namespace {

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

}  // namespace

int systemDPI() {
  // Looked up once per process; a null pointer means the library or function is not there.
  static const auto getDpiForMonitor =
      systemProc<GetDpiForMonitorFunc>("shcore.dll", "GetDpiForMonitor");
  if (getDpiForMonitor != nullptr) {
    // Picks the monitor holding the point 0,0, falling back to the primary monitor if none holds
    // it.
    HMONITOR mon = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    UINT x = 0, y = 0;
    // Only the horizontal DPI is used.
    if (SUCCEEDED(getDpiForMonitor(mon, MDT_EFFECTIVE_DPI, &x, &y))) return int(x);
  }
  // Falls back to the screen DC when the function is not there or its call fails, and to 96 when
  // no DC can be had.
  screenDC sdc;
  if (sdc.dc == nullptr) return 96;
  return GetDeviceCaps(sdc.dc, LOGPIXELSX);
}

int windowDPI(::HWND h) {
  static const auto getDpiForWindow =
      systemProc<GetDpiForWindowFunc>("user32.dll", "GetDpiForWindow");
  if (getDpiForWindow != nullptr) return int(getDpiForWindow(h));
  return systemDPI();
}

}  // namespace kd::shell
