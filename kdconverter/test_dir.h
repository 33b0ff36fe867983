// test_dir.h - test support: a private temporary folder for one test, removed
// afterwards, and expected paths in the system's spelling.
#pragma once

#include <string>

#include "base/path.h"
#include "tests/support/scratch_dir.h"

namespace kd::app {

/// Expected paths are written with "/" and given the system's separator.
inline std::string withSystemSeparators(std::string s) {
  for (char& c : s) {
    if (c == '/') c = base::kPathSeparator;
  }
  return s;
}

using TestDir = test_support::ScratchDir;

}  // namespace kd::app
