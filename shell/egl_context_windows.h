// egl_context_windows.h - the OpenGL ES back-end over the system's EGL.
#pragma once

#include <memory>

#include "base/error.h"
#include "shell/gpu_context.h"

namespace kd::shell {

/// An EGL context and window surface on the window; "libEGL.dll" is loaded
/// once per process and its outcome, failure included, holds afterwards.
base::Result<std::unique_ptr<context>> newEGLContext(nativeWindow& win);

}  // namespace kd::shell
