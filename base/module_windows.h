// module_windows.h - a DLL loaded at run time, owned.
//
// Libraries that may be missing, or that only some paths need, are loaded by
// name and their procedures looked up one by one. The working folder is
// never searched: a same-named DLL planted there would run inside the
// program. Failures carry the library's name and the system's own text.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"

namespace kd::base {

/// Where a library is looked for.
enum class LibrarySearch {
  kSystemFolder,    ///< the system folder only: the system's own libraries
  kDefaultFolders,  ///< the program's folder, then the system folder
};

class WinModule {
 public:
  WinModule() = default;
  /// Loads `name` (ASCII or UTF-8); the failure reads "failed to load
  /// <name>: <system text>".
  static Result<WinModule> Load(std::string_view name, LibrarySearch where);

  WinModule(WinModule&& other) noexcept
      : module_(std::exchange(other.module_, nullptr)),
        name_(std::move(other.name_)),
        keep_(other.keep_) {}
  WinModule& operator=(WinModule&& other) noexcept;
  WinModule(const WinModule&) = delete;
  WinModule& operator=(const WinModule&) = delete;
  /// Unloads the library, leaving GetLastError() as it was.
  ~WinModule();

  bool isLoaded() const { return module_ != nullptr; }
  const std::string& name() const { return name_; }

  /// The exported `procedure` of a loaded library; the failure reads "failed
  /// to locate <procedure> in <name>: <system text>". The address is valid
  /// while the library stays loaded.
  Result<FARPROC> Procedure(const char* procedure) const;

  /// Procedure() as a pointer to the function type `F`.
  template <typename F>
  Result<F> Function(const char* procedure) const {
    Result<FARPROC> address = Procedure(procedure);
    if (!address) return address.error();
    return reinterpret_cast<F>(reinterpret_cast<void*>(*address));
  }

  /// Leaves the library loaded for the rest of the process, after this
  /// object too: for procedures that may be called until the program ends,
  /// from threads still running while statics are destroyed.
  void KeepLoaded() { keep_ = true; }

 private:
  WinModule(HMODULE module, std::string name) : module_(module), name_(std::move(name)) {}
  void Unload();

  HMODULE module_ = nullptr;  // null when empty
  std::string name_;          // for error texts
  bool keep_ = false;         // never unloaded
};

}  // namespace kd::base
