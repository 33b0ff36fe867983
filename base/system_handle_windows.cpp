// system_handle_windows.cpp - closing a HANDLE.
#include <windows.h>

#include "base/handle_windows.h"
#include "base/system_handle.h"

namespace kd::base {

bool SystemHandle::Close() { return WinHandle(reinterpret_cast<HANDLE>(Take())).Close(); }

// WinHandle's own discard keeps the last error.
void SystemHandle::Discard() { const WinHandle owned(reinterpret_cast<HANDLE>(Take())); }

}  // namespace kd::base
