// shared_library_windows.cpp - run-time loading of a DLL.
//
// FFmpeg's DLLs sit beside this one, so the library is loaded by full path
// from this module's folder, and its own dependencies are searched there and
// in the system folder only: never the working folder, where a planted DLL
// could wait.
#include <windows.h>

#include <string>
#include <system_error>

#include "kdffmpeg/shared_library.h"

namespace kd::kdffmpeg {
namespace {

base::Error LastError() {
  return base::Error::Fail(std::system_category().message(static_cast<int>(GetLastError())));
}

// The folder of the module this code is in, with its trailing separator;
// empty when the system cannot tell.
std::wstring OwnFolder() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&LastError), &self)) {
    return {};
  }
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut short: a longer path
  }
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

}  // namespace

base::Result<std::unique_ptr<SharedLibrary>> SharedLibrary::Load(const std::string& fileName) {
  const std::wstring folder = OwnFolder();
  if (folder.empty()) return LastError();
  const std::wstring path = folder + std::wstring(fileName.begin(), fileName.end());
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return LastError();
  return std::make_unique<SharedLibrary>(PrivateTag{}, static_cast<void*>(module));
}

base::Result<void*> SharedLibrary::Symbol(const char* name) const {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), name);
  if (address == nullptr) return LastError();
  return reinterpret_cast<void*>(address);
}

SharedLibrary::~SharedLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

}  // namespace kd::kdffmpeg
