// app.cpp - start-up order, the program ID and the parked main thread.
#include "shell/app.h"

#include "base/channel.h"
#include "base/path.h"

namespace kd::shell {
namespace {
std::string& appIDStorage() {
  static std::string id;
  return id;
}
}  // namespace

const std::string& appID() { return appIDStorage(); }

void Startup(std::string_view argv0) {
  appIDStorage() = std::string(base::BaseName(argv0));
  platformStartup();
}

void Main() {
  // Nothing ever sends on this hand-off: the thread sleeps until the process ends.
  base::Channel<base::Token> never(0);
  for (;;) (void)never.Receive();
}

}  // namespace kd::shell
