// shared_library_windows.cpp - run-time loading of a DLL.
#include <windows.h>

#include <system_error>

#include "kdffmpeg/shared_library.h"

namespace kd::kdffmpeg {
namespace {

base::Error LastError() {
  return base::Error::Fail(std::system_category().message(static_cast<int>(GetLastError())));
}

}  // namespace

base::Result<std::unique_ptr<SharedLibrary>> SharedLibrary::Load(const std::string& fileName) {
  HMODULE module = LoadLibraryW(std::wstring(fileName.begin(), fileName.end()).c_str());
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
