// system_library_windows.h - procedures of the system's own libraries, looked
// up by name where the system may lack them.
#pragma once

#include <windows.h>

namespace kd::shell {

/// The procedure `name` of the system folder's `module`, or null when the
/// library or the procedure is missing. The library stays loaded.
FARPROC systemProcedure(const wchar_t* module, const char* name);

template <typename F>
F systemProc(const wchar_t* module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(systemProcedure(module, name)));
}

}  // namespace kd::shell
