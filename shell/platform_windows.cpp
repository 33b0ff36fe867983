// platform_windows.cpp - the Win32 platform's start-up and defaults.
#include "shell/app.h"
#include "shell/d3d11_context_windows.h"
#include "shell/drop_windows.h"
#include "shell/egl_context_windows.h"
#include "shell/launch_url.h"
#include "shell/log_windows.h"
#include "shell/url_scheme_windows.h"
#include "shell/window.h"
#include "shell/window_windows.h"

namespace kd::shell {

void platformStartup() {
  // Libraries load from the application's and the system's folders only,
  // never from the working folder.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  bindDropProcedures();
  gpuAPIs().push_back(gpuAPI{1, newD3D11Context});
  gpuAPIs().push_back(gpuAPI{2, newEGLContext});
  routeLog();
  urlSchemeStartup(urlSchemeList(), commandLine());
}

platform defaultPlatform() {
  return {newWindow, [](const ui::GPUAPI& api) { return ui::Renderer::New(api); }};
}

Window::Window() : Window(defaultPlatform()) {}

}  // namespace kd::shell
