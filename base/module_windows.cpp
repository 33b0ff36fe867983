// module_windows.cpp - WinModule over LoadLibraryExW and GetProcAddress.
#include "base/module_windows.h"

#include <cassert>

#include "base/os_error.h"
#include "base/utf.h"

namespace kd::base {
namespace {

// The system's text set to go on inside a message.
std::string ErrorText(DWORD code) {
  // Without its period the system text can be followed by more of the message; a code with no text
  // reads as "error <number>".
  return SystemErrorText(code, {.dropFinalPeriod = true, .unknownPrefix = "error "});
}

DWORD SearchFlags(LibrarySearch where) {
  switch (where) {
    case LibrarySearch::kSystemFolder:
      return LOAD_LIBRARY_SEARCH_SYSTEM32;
    case LibrarySearch::kDefaultFolders:
      return LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
  }
  // Reached only for a value outside the enum; it falls back to the narrower system-folder search.
  return LOAD_LIBRARY_SEARCH_SYSTEM32;
}

}  // namespace

Result<WinModule> WinModule::Load(std::string_view name, LibrarySearch where) {
  const HMODULE module = LoadLibraryExW(Utf8ToWide(name).c_str(), nullptr, SearchFlags(where));
  if (module == nullptr) {
    return Error::Fail("failed to load " + std::string(name) + ": " + ErrorText(GetLastError()));
  }
  return WinModule(module, std::string(name));
}

WinModule& WinModule::operator=(WinModule&& other) noexcept {
  if (this != &other) {
    // The library this object held is released before the other's is taken over, unless it was
    // kept.
    Unload();
    module_ = std::exchange(other.module_, nullptr);
    name_ = std::move(other.name_);
    keep_ = other.keep_;
  }
  return *this;
}

WinModule::~WinModule() { Unload(); }

void WinModule::Unload() {
  if (module_ == nullptr || keep_) return;
  // FreeLibrary may overwrite the last error; restoring it lets a destructor run between a failed
  // call and the caller's read of GetLastError().
  const DWORD kept = GetLastError();
  FreeLibrary(std::exchange(module_, nullptr));
  SetLastError(kept);
}

Result<FARPROC> WinModule::Procedure(const char* procedure) const {
  assert(module_ != nullptr);
  const FARPROC address = GetProcAddress(module_, procedure);
  if (address == nullptr) {
    return Error::Fail(std::string("failed to locate ") + procedure + " in " + name_ + ": " +
                       ErrorText(GetLastError()));
  }
  return address;
}

}  // namespace kd::base
