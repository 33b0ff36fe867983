// system_library_windows.h - procedures of the system's own libraries, looked
// up by name where the system may lack them.
//
// Only the system folder's copy of a library is loaded, never a same-named
// file elsewhere. A library stays loaded once a procedure of it is found: the
// shell calls its procedures until the program ends.
#pragma once

#include <windows.h>

#include "base/error.h"

namespace kd::shell {

/// The procedure `name` of the system folder's `library`; the failure reads
/// "failed to load <library>: <text>" or "failed to locate <name> in
/// <library>: <text>".
base::Result<FARPROC> findSystemProcedure(const char* library, const char* name);

/// findSystemProcedure as the function type `F`.
template <typename F>
base::Result<F> findSystemProc(const char* library, const char* name) {
  base::Result<FARPROC> f = findSystemProcedure(library, name);
  if (!f) return f.error();
  return reinterpret_cast<F>(reinterpret_cast<void*>(*f));
}

/// An optional procedure: findSystemProc, or null where the system lacks it.
template <typename F>
F systemProc(const char* library, const char* name) {
  base::Result<F> f = findSystemProc<F>(library, name);
  return f ? *f : nullptr;
}

}  // namespace kd::shell
