// platform_windows.cpp - the Win32 platform's start-up and defaults.
#include "shell/app.h"
#include "shell/d3d11_context_windows.h"
#include "shell/drop_target.h"
#include "shell/window.h"
#include "shell/window_windows.h"

namespace kd::shell {

void platformStartup() { gpuAPIs().push_back(gpuAPI{1, newD3D11Context}); }

// TODO(drop): DragAcceptFiles on the last created window.
void SetDropTarget(bool) {}

platform defaultPlatform() {
  return {newWindow, [](const ui::GPUAPI& api) { return ui::Renderer::New(api); }};
}

Window::Window() : Window(defaultPlatform()) {}

}  // namespace kd::shell
