// handle_windows.h - one kernel HANDLE (file, pipe, process, thread), owned.
//
// Windows marks "no handle" two ways: CreateFileW fails with
// INVALID_HANDLE_VALUE, most other calls with null. A WinHandle treats both as
// empty, so whatever a call returned can be put in it unchecked. It is
// move-only and closes once.
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/system_handle.h"

namespace kd::base {

/// A typed face of SystemHandle: move-only, closing once and keeping
/// GetLastError() as it was when it goes out of scope.
class WinHandle {
 public:
  WinHandle() = default;
  /// Takes over `handle`; null and INVALID_HANDLE_VALUE both leave it empty.
  explicit WinHandle(HANDLE handle)
      : owned_(IsHandle(handle) ? reinterpret_cast<intptr_t>(handle) : SystemHandle::kNone) {}

  bool isValid() const { return owned_.isOpen(); }
  explicit operator bool() const { return isValid(); }
  /// The handle, still owned; null when empty.
  HANDLE Get() const { return AsHandle(owned_.Get()); }
  /// Hands the handle to the caller, who closes it; null when empty.
  HANDLE Take() { return AsHandle(owned_.Take()); }

  /// Closes the handle now. True when it closed or nothing was open; on
  /// false GetLastError() says why. Empty afterwards either way, so a second
  /// call does nothing.
  bool Close() { return owned_.Close(); }

 private:
  static bool IsHandle(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static HANDLE AsHandle(intptr_t h) {
    return h == SystemHandle::kNone ? nullptr : reinterpret_cast<HANDLE>(h);
  }

  SystemHandle owned_;  // never null: empty is SystemHandle::kNone
};

}  // namespace kd::base
