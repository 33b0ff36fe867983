// child_process.h - runs a program and measures it from outside.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace kd::bench {

struct ChildRun {
  double seconds = 0;  ///< wall time from start to exit
  double peakMiB = 0;  ///< the child's largest resident set
  int exitStatus = -1;
};

/// Starts `argv` (searched on PATH), waits for it and measures it.
base::Result<ChildRun> RunChild(const std::vector<std::string>& argv);

}  // namespace kd::bench
