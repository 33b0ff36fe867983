// handle_windows.h - one kernel HANDLE (file, pipe, process, thread), owned.
//
// Windows marks "no handle" two ways: CreateFileW fails with
// INVALID_HANDLE_VALUE, most other calls with null. A WinHandle treats both as
// empty, so whatever a call returned can be put in it unchecked. It is
// move-only and closes once.
#pragma once

#include <windows.h>

#include <utility>

namespace kd::base {

class WinHandle {
 public:
  WinHandle() = default;
  /// Takes over `handle`; null and INVALID_HANDLE_VALUE both leave it empty.
  explicit WinHandle(HANDLE handle) : handle_(IsHandle(handle) ? handle : nullptr) {}
  WinHandle(WinHandle&& other) noexcept : handle_(other.Take()) {}
  WinHandle& operator=(WinHandle&& other) noexcept {
    if (this != &other) {
      Discard();
      handle_ = other.Take();
    }
    return *this;
  }
  WinHandle(const WinHandle&) = delete;
  WinHandle& operator=(const WinHandle&) = delete;
  /// Closes silently, leaving GetLastError() as it was: an owner going out
  /// of scope must not overwrite the code of the call that failed before it.
  ~WinHandle() { Discard(); }

  bool isValid() const { return handle_ != nullptr; }
  explicit operator bool() const { return isValid(); }
  /// The handle, still owned; null when empty.
  HANDLE Get() const { return handle_; }
  /// Hands the handle to the caller, who closes it; null when empty.
  HANDLE Take() { return std::exchange(handle_, nullptr); }

  /// Closes the handle now. True when it closed or nothing was open; on
  /// false GetLastError() says why. Empty afterwards either way, so a second
  /// call does nothing.
  bool Close() {
    HANDLE handle = Take();
    return handle == nullptr || CloseHandle(handle) != 0;
  }

 private:
  static bool IsHandle(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

  void Discard() {
    if (handle_ == nullptr) return;
    const DWORD kept = GetLastError();
    CloseHandle(Take());
    SetLastError(kept);
  }

  HANDLE handle_ = nullptr;  // null when empty, never INVALID_HANDLE_VALUE
};

}  // namespace kd::base
