// fatal.h - stopping the program on a broken invariant of the window shell.
#pragma once

#include <string_view>

namespace kd::shell {

/// Logs the message as one line and aborts. Used only where the shell's own
/// invariants are broken, never for failures of the outside world.
[[noreturn]] void fatal(std::string_view message);

}  // namespace kd::shell
