// child_process.h - runs a program and measures it from outside.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace kd::bench {

struct ChildRun {
  double seconds = 0;        ///< wall time from start to exit
  double cpuSeconds = 0;     ///< user and system time of all its threads
  double peakMiB = 0;        ///< the child's largest resident set
  long contextSwitches = 0;  ///< voluntary and involuntary, of all its threads
  int exitStatus = -1;
};

/// Starts `argv` (searched on PATH), waits for it and measures it.
base::Result<ChildRun> RunChild(const std::vector<std::string>& argv);

}  // namespace kd::bench
