// main.cpp - the program's entry: the icon images, the UI thread, and the
// process's main thread handed to the window shell.
#include <windows.h>

#include <cstdio>
#include <thread>

#include "base/log.h"
#include "kdconverter/app_loop.h"
#include "kdconverter/icon.h"
#include "shell/app.h"

namespace kd::app {
namespace {

// The system's own exit: a worker or a dialog thread still running is
// abandoned without turning a normal close into an abort.
[[noreturn]] void exitProcess(int status) {
  std::fflush(stderr);
  ExitProcess(UINT(status));
}

void uiThread() {
  shell::Window w;
  w.Option({shell::Title("KADMIRA Video Converter"), shell::Size(760, 520),
            shell::MinSize(760, 520), shell::MaxSize(760, 520), shell::Decorated(false)});
  const base::Error err = run(w);
  if (err) {
    base::Log(err.text());
    exitProcess(1);
  }
  exitProcess(0);
}

}  // namespace
}  // namespace kd::app

int main() {
  kd::shell::Startup();
  kd::app::applyWindowIcon();
  std::thread(kd::app::uiThread).detach();
  kd::shell::Main();
}
