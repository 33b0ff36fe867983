// fatal.cpp - the one place that stops the program.
#include "shell/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace kd::shell {

void fatal(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace kd::shell
