// system_handle_windows.cpp - closing a HANDLE.
#include <windows.h>

#include "base/system_handle.h"

namespace kd::base {

bool SystemHandle::Close() {
  const intptr_t handle = Take();
  // CloseHandle returns nonzero on success; an empty owner reports success without any system
  // call.
  return handle == kNone || CloseHandle(reinterpret_cast<HANDLE>(handle)) != 0;
}

void SystemHandle::Discard() {
  if (handle_ == kNone) return;
  const DWORD kept = GetLastError();
  (void)Close();
  SetLastError(kept);
}

}  // namespace kd::base
