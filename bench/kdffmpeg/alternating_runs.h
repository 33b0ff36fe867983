// alternating_runs.h - several programs timed against each other, by turns.
//
// On a shared machine the load drifts, so each round runs every contestant
// once, the round's first contestant moving on by one each round, and the
// comparisons are medians over the rounds of each round's own ratios. Before
// each run its output is removed, what is still being written goes to the
// disk, and the machine is left alone for a moment, so that no run shares the
// disk with earlier writes or writes into memory that the previous one just
// freed: each starts like a fresh conversion into a new file.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "bench/kdffmpeg/child_process.h"

namespace kd::bench {

struct Contestant {
  std::string name;
  std::vector<std::string> argv;
  std::string output;  ///< removed before and after each run
};

class AlternatingRuns {
 public:
  explicit AlternatingRuns(std::vector<Contestant> contestants);

  /// Runs every contestant once; a failed or failing run is the error.
  base::Error RunRound();

  size_t Rounds() const { return rounds_; }
  const ChildRun& Last(size_t contestant) const { return runs_[contestant].back(); }

  double MedianSeconds(size_t contestant) const;
  double MedianContextSwitches(size_t contestant) const;
  /// The median over the rounds of `a`'s time over `b`'s.
  double MedianRatio(size_t a, size_t b) const;
  double MedianCpuRatio(size_t a, size_t b) const;
  double PeakMiB(size_t contestant) const;
  double MedianPeakMiB(size_t contestant) const;
  /// The one-minute load average, as each round began.
  double MedianLoad() const;

 private:
  std::vector<Contestant> contestants_;
  std::vector<std::vector<ChildRun>> runs_;  // [contestant][round]
  std::vector<double> loads_;
  size_t rounds_ = 0;
};

}  // namespace kd::bench
