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

windowMapType& windowMap() {
  static windowMapType m;
  return m;
}

}  // namespace kd::shell
