// log.h - the process's log: one formatted line per call.
//
// Entries go to standard error with a date and time in front, unless the
// output or the prefix was changed (the window shell does so when the process
// has no standard error). Any thread may log.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "base/error.h"

namespace kd::base {

/// Takes the bytes of one whole entry, line end included; returns the count
/// written.
using LogWriter = std::function<Result<size_t>(std::string_view entry)>;

/// Writes one entry: the prefix when on, the message, and a line end unless
/// the message already ends with one.
void Log(std::string_view message);

/// Replaces the output; an empty writer restores standard error.
void SetLogOutput(LogWriter writer);

/// Turns the "YYYY/MM/DD hh:mm:ss " prefix on or off.
void SetLogDateTime(bool on);

}  // namespace kd::base
