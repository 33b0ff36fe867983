// window_map_windows.cpp - the window records by native handle.
#include "shell/window_windows.h"

namespace kd::shell {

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

// Process-wide because the window procedure has nothing but the handle to go
// on, on every window thread. The window's own data, set at WM_NCCREATE,
// would reach the record too, but would hand it the messages sent during
// CreateWindowExW while it is half made; the map holds a window only once its
// creation has succeeded, so those messages get the system's default.
windowMapType& windowMap() {
  static windowMapType m;
  return m;
}

}  // namespace kd::shell
