// expected_path.h - test support: expected paths are written with "/" and
// given the system's separator.
#pragma once

#include <string>

#include "base/path.h"

namespace kd::app {

inline std::string withSystemSeparators(std::string s) {
  for (char& c : s) {
    if (c == '/') c = base::kPathSeparator;
  }
  return s;
}

}  // namespace kd::app
