// platform_posix.cpp - the shell's platform on systems without a window driver.
//
// Native builds run the shell's logic and tests; they have no native window.
// A window created here fails at once, as a failed creation does on Windows.
#include "shell/app.h"
#include "shell/window.h"

namespace kd::shell {

void newWindow(callbacks& cb, std::vector<Option>) {
  cb.ProcessEvent(DestroyEvent{base::Error::Fail("no native window on this system")});
}

void platformStartup() {}

platform defaultPlatform() {
  return {newWindow, [](const ui::GPUAPI& api) { return ui::Renderer::New(api); }};
}

Window::Window() : Window(defaultPlatform()) {}

}  // namespace kd::shell
