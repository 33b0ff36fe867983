// gl_library.h - the system's OpenGL ES library, opened once per process.
#pragma once

#include "base/error.h"

namespace kd::ui {

/// The address of an OpenGL ES function, loading the library on first use;
/// the first load's outcome, failure included, holds for the process.
base::Result<void*> GLESFunction(const char* name);

}  // namespace kd::ui
