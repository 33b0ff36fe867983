// system_library_windows.cpp - looking up procedures of system libraries.
#include "shell/system_library_windows.h"

#include "base/module_windows.h"

namespace kd::shell {

base::Result<FARPROC> findSystemProcedure(const char* library, const char* name) {
  base::Result<base::WinModule> lib =
      base::WinModule::Load(library, base::LibrarySearch::kSystemFolder);
  if (!lib) return lib.error();
  base::Result<FARPROC> f = lib->Procedure(name);
  // Only a found procedure keeps the library loaded, since its address is used after `lib` goes
  // out of scope.
  if (f) lib->KeepLoaded();
  return f;
}

}  // namespace kd::shell
