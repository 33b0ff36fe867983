// log_windows.h - the process's log routed to the system debugger output.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/error.h"

namespace kd::shell {

/// The debugger-output writer: the entry as UTF-16 to OutputDebugStringW,
/// one call per entry. Text holding a NUL is refused: 0 bytes and an error.
base::Result<size_t> loggerWrite(std::string_view entry);

/// Start-up step: without a standard-error handle the log drops its date and
/// time and writes to the debugger output; otherwise it stays as it is.
void routeLog();

}  // namespace kd::shell
