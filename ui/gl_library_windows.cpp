// gl_library_windows.cpp - opens libGLESv2.dll from the default search path.
#include <windows.h>

#include <string>

#include "base/os_error.h"
#include "ui/gl_library.h"

namespace kd::ui {

namespace {

constexpr const char* kLibrary = "libGLESv2.dll";

struct Library {
  HMODULE handle = nullptr;
  std::string error;
  Library() {
    handle = LoadLibraryExA(kLibrary, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (handle == nullptr) {
      DWORD code = GetLastError();
      error = std::string("failed to load ") + kLibrary + ": " +
              base::SystemErrorText(code, {.unknownPrefix = "error "});
    }
  }
  // The library stays loaded for the process; contexts may still use it.
};

}  // namespace

base::Result<void*> GLESFunction(const char* name) {
  static const Library lib;
  if (lib.handle == nullptr) return base::Error::Fail(lib.error);
  FARPROC f = GetProcAddress(lib.handle, name);
  if (f == nullptr) {
    return base::Error::Fail(std::string("failed to locate ") + name + " in " + kLibrary);
  }
  return reinterpret_cast<void*>(f);
}

}  // namespace kd::ui
