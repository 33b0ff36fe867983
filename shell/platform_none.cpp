// platform_none.cpp - the shell's platform where no window driver is built.
//
// Native builds run the shell's logic and tests without a native window. A
// window created here fails at once, the way a failed creation reaches the
// client anywhere.
#include <fstream>
#include <iterator>

#include "shell/app.h"
#include "shell/drop_target.h"
#include "shell/window.h"

namespace kd::shell {

void newWindow(callbacks& cb, std::vector<Option>) {
  cb.ProcessEvent(DestroyEvent{base::Error::Fail("no native window on this system")});
}

void platformStartup() {}

std::vector<std::string> commandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find('\0', at);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return args;
}

// No window accepts drops here.
void SetDropTarget(bool) {}

platform defaultPlatform() {
  return {newWindow, [](const ui::GPUAPI& api) { return ui::Renderer::New(api); }};
}

Window::Window() : Window(defaultPlatform()) {}

}  // namespace kd::shell
