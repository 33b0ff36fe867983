// log.h - the process's log: one line per call, on standard error, with
// the date and time in front.
#pragma once

#include <string_view>

namespace kd::app {

void logLine(std::string_view text);

/// Whether KDDEBUG is set and not empty; looked up at every call.
bool debugLogging();

}  // namespace kd::app
