// gl_library_windows.cpp - opens libGLESv2.dll from the default search path.
#include <windows.h>

#include <string>

#include "ui/gl_library.h"

namespace kd::ui {

namespace {

constexpr const char* kLibrary = "libGLESv2.dll";

std::string SystemText(DWORD code) {
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string out;
  if (n > 0 && buf != nullptr) {
    while (n > 0 && (buf[n - 1] == L'\r' || buf[n - 1] == L'\n' || buf[n - 1] == L' ')) --n;
    int len = WideCharToMultiByte(CP_UTF8, 0, buf, int(n), nullptr, 0, nullptr, nullptr);
    out.resize(size_t(len));
    WideCharToMultiByte(CP_UTF8, 0, buf, int(n), out.data(), len, nullptr, nullptr);
  }
  if (buf != nullptr) LocalFree(buf);
  if (out.empty()) out = "error " + std::to_string(code);
  return out;
}

struct Library {
  HMODULE handle = nullptr;
  std::string error;
  Library() {
    handle = LoadLibraryExA(kLibrary, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (handle == nullptr) {
      DWORD code = GetLastError();
      error = std::string("failed to load ") + kLibrary + ": " + SystemText(code);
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
