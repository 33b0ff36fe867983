// fatal.cpp - the one place that stops the program.
#include "shell/fatal.h"

#include <cstdlib>

#include "base/log.h"

namespace kd::shell {

// Through the process's log: a program started from the desktop has no
// standard error, and its last words then reach the debugger output.
void fatal(std::string_view message) {
  base::Log(message);
  std::abort();
}

}  // namespace kd::shell
