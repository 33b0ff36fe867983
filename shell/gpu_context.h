// gpu_context.h - the GPU context of a window, the registry of GPU back-ends
// and the device-lost error.
//
// A context binds the renderer to one window. Its operations run on the
// window thread only. When the GPU device is gone, a context or the renderer
// returns the device-lost error and the frame is drawn again on new objects.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "ui/renderer.h"

namespace kd::shell {

class context {
 public:
  virtual ~context() = default;
  /// Constant for the context's life.
  virtual ui::GPUAPI API() const = 0;
  /// Makes the context ready for drawing on the calling thread.
  virtual base::Error Lock() = 0;
  /// Shows the rendered frame; may fail with the device-lost error.
  virtual base::Error Present() = 0;
  /// Brings the surface in line with the window's size; may fail with the
  /// device-lost error.
  virtual base::Error Refresh() = 0;
  virtual void Release() = 0;
  virtual base::Result<ui::RenderTarget> RenderTarget() = 0;
  virtual void Unlock() = 0;
};

/// The window a back-end's initializer binds its context to. The Win32
/// driver's window record implements it.
class nativeWindow;

/// One registered GPU back-end; lower priorities are tried first.
struct gpuAPI {
  int priority = 0;
  std::function<base::Result<std::unique_ptr<context>>(nativeWindow&)> initializer;
};

/// The process-wide list of back-ends, filled at start-up before any window
/// exists and only read afterwards.
std::vector<gpuAPI>& gpuAPIs();

/// The device-lost error, "GPU device lost"; the renderer returns the same one,
/// and ui::IsDeviceLost tells it by its kind.
const base::Error& ErrDeviceLost();

/// Wraps an error with context in front: "<context>: <inner text>", of the
/// inner error's kind.
base::Error WrapError(std::string_view context, const base::Error& inner);

}  // namespace kd::shell
