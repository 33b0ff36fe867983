// d3d11_context_windows.h - the Direct3D 11 GPU back-end.
#pragma once

#include <memory>

#include "base/error.h"
#include "shell/gpu_context.h"

namespace kd::shell {

/// Makes a device, a swap chain on the window and a context without a render
/// target; the first Refresh makes one.
base::Result<std::unique_ptr<context>> newD3D11Context(nativeWindow& win);

}  // namespace kd::shell
