// text.h - small text helpers shared by the file list and the settings.
#pragma once

#include <string_view>

namespace kd::app {

/// `text` without white space at both ends: ASCII white space and the other
/// Unicode White_Space characters in UTF-8. A byte-order mark is not white
/// space.
std::string_view trimSpace(std::string_view text);

}  // namespace kd::app
