// text.h - small text helpers shared by the file list and the settings.
#pragma once

#include <string>
#include <string_view>

namespace kd::app {

/// `text` without white space at both ends: ASCII white space and the other
/// Unicode White_Space characters in UTF-8. A byte-order mark is not white
/// space.
std::string_view trimSpace(std::string_view text);

/// `text` as one line: each run of control characters (line ends, tabs,
/// escapes) becomes one blank, and the ends are trimmed.
std::string oneLine(std::string_view text);

}  // namespace kd::app
