// platform_none.cpp - the shell's platform where no window driver is built.
//
// Native builds run the shell's logic and tests without a native window. A
// window created here fails at once, the way a failed creation reaches the
// client anywhere.
#include "shell/app.h"
#include "shell/drop_target.h"
#include "shell/window.h"

namespace kd::shell {

void newWindow(callbacks& cb, std::vector<Option>) {
  cb.ProcessEvent(DestroyEvent{base::Error::Fail("no native window on this system")});
}

void platformStartup() {}

// No window accepts drops here.
void SetDropTarget(bool) {}

platform defaultPlatform() {
  return {newWindow, [](const ui::GPUAPI& api) { return ui::Renderer::New(api); }};
}

Window::Window() : Window(defaultPlatform()) {}

}  // namespace kd::shell
