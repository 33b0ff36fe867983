// gl_library_windows.cpp - opens libGLESv2.dll from the default search path.
#include "base/module_windows.h"
#include "ui/gl_library.h"

namespace kd::ui {

namespace {

// The first load's outcome holds for the process. The library is never
// unloaded: contexts may still call into it.
base::Result<base::WinModule> LoadLibraryOnce() {
  base::Result<base::WinModule> lib =
      base::WinModule::Load("libGLESv2.dll", base::LibrarySearch::kDefaultFolders);
  if (lib) lib->KeepLoaded();
  return lib;
}

}  // namespace

base::Result<void*> GLESFunction(const char* name) {
  static const base::Result<base::WinModule> lib = LoadLibraryOnce();
  if (!lib) return lib.error();
  base::Result<FARPROC> f = lib->Procedure(name);
  if (!f) return f.error();
  return reinterpret_cast<void*>(*f);
}

}  // namespace kd::ui
