// system_library_windows.cpp - looking up procedures of system libraries.
#include "shell/system_library_windows.h"

namespace kd::shell {

FARPROC systemProcedure(const wchar_t* module, const char* name) {
  HMODULE m = GetModuleHandleW(module);
  // Loaded from the system folder only: a same-named file elsewhere never runs.
  if (m == nullptr) m = LoadLibraryExW(module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (m == nullptr) return nullptr;
  return GetProcAddress(m, name);
}

}  // namespace kd::shell
