// app.cpp - start-up order, the program ID and the parked main thread.
#include "shell/app.h"

#include <mutex>

#include "base/channel.h"
#include "base/path.h"
#include "shell/launch_url.h"

namespace kd::shell {
namespace {
std::string& appIDStorage() {
  static std::string id;
  return id;
}
}  // namespace

const std::string& appID() { return appIDStorage(); }

std::string programID(std::string_view argv0) { return std::string(base::BaseName(argv0)); }

void Startup() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::vector<std::string> args = commandLine();
    appIDStorage() = programID(args.empty() ? std::string_view() : std::string_view(args[0]));
    platformStartup();
  });
}

void Main() {
  std::vector<std::string> args = commandLine();
  bool launch = args.size() == 3 && args[1] == kLaunchSwitch;
  (void)processURLEvent(launch ? args[2] : std::string());
  // Nothing ever sends on this hand-off: the thread sleeps until the process ends.
  base::Channel<base::Token> never(0);
  for (;;) (void)never.Receive();
}

}  // namespace kd::shell
