// window_class_windows.h - the process's window class and what is registered
// with it.
#pragma once

#include <windows.h>

#include "base/error.h"

namespace kd::shell {

/// The module, the arrow cursor and the class atom.
struct classResources {
  HINSTANCE module = nullptr;
  HCURSOR arrow = nullptr;
  ATOM atom = 0;
};

/// Set by the first window's initResources; empty before.
const classResources& windowClass();

/// Registers the class once per process; every call, on any window's thread,
/// returns the outcome of that one registration.
base::Error initResourcesOnce();

/// "<call> failed: <the system's text>".
base::Error callFailed(const char* call, DWORD code);

}  // namespace kd::shell
