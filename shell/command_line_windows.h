// command_line_windows.h - the process's command line taken apart the way the
// system's runtime does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kd::shell {

/// The arguments of a command line: the program up to its closing quote or
/// first blank, the rest by the backslash and quote rules.
std::vector<std::string> splitCommandLine(std::wstring_view line);

}  // namespace kd::shell
