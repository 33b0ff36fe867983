// window_dc_windows.h - a window's device context, held until it is given back.
//
// GetDC hands out a DC that goes back with ReleaseDC on the same window, once.
// The owner keeps the pair, so the window is known wherever the DC is. The
// window itself is not owned: the system destroys it, and the DC is given back
// before that (at WM_DESTROY) or, at the latest, when the owner goes.
#pragma once

#include <windows.h>

#include <utility>

namespace kd::shell {

class windowDC {
 public:
  windowDC() = default;
  /// GetDC of h; empty when that fails, and GetLastError() then says why.
  static windowDC Of(::HWND h) { return windowDC(h, GetDC(h)); }
  windowDC(windowDC&& other) noexcept
      : hwnd_(std::exchange(other.hwnd_, nullptr)), hdc_(std::exchange(other.hdc_, nullptr)) {}
  windowDC& operator=(windowDC&& other) noexcept {
    if (this != &other) {
      Release();
      hwnd_ = std::exchange(other.hwnd_, nullptr);
      hdc_ = std::exchange(other.hdc_, nullptr);
    }
    return *this;
  }
  windowDC(const windowDC&) = delete;
  windowDC& operator=(const windowDC&) = delete;
  ~windowDC() { Release(); }

  explicit operator bool() const { return hdc_ != nullptr; }
  /// The window the DC belongs to; null when empty.
  ::HWND Window() const { return hwnd_; }
  /// The DC, still owned; null when empty.
  ::HDC DC() const { return hdc_; }

  /// Gives the DC back; empty afterwards, so a second call does nothing.
  /// ReleaseDC's result is ignored and GetLastError() is left as it was.
  void Release() {
    ::HDC dc = std::exchange(hdc_, nullptr);
    ::HWND h = std::exchange(hwnd_, nullptr);
    if (dc == nullptr) return;
    const DWORD kept = GetLastError();
    ReleaseDC(h, dc);
    SetLastError(kept);
  }

 private:
  windowDC(::HWND h, ::HDC dc) : hwnd_(dc != nullptr ? h : nullptr), hdc_(dc) {}

  ::HWND hwnd_ = nullptr;  // the window of hdc_; null exactly when hdc_ is
  ::HDC hdc_ = nullptr;
};

}  // namespace kd::shell
