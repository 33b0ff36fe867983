// alternating_runs.cpp - rounds of child runs and their medians.
#include "bench/kdffmpeg/alternating_runs.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace kd::bench {
namespace {

// Freed memory goes back to this virtual machine's host within about 2 s.
constexpr auto kSettle = std::chrono::seconds(3);

// Sorts its own copy; no values give 0 and an even count gives the mean of the middle two, so 4,
// 1, 3, 2 gives 2.5.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double MedianOf(const std::vector<ChildRun>& runs,
                const std::function<double(const ChildRun&)>& f) {
  std::vector<double> values;
  for (const ChildRun& run : runs) values.push_back(f(run));
  return Median(values);
}

}  // namespace

// contestants_ is declared before runs_, so the size read here is that of the moved-in list: one
// empty history per contestant.
AlternatingRuns::AlternatingRuns(std::vector<Contestant> contestants)
    : contestants_(std::move(contestants)), runs_(contestants_.size()) {}

base::Error AlternatingRuns::RunRound() {
  double load = 0;
  // A load is stored only when getloadavg returns one sample, so loads_ can hold fewer entries
  // than there are rounds.
  if (getloadavg(&load, 1) == 1) loads_.push_back(load);
  const size_t n = contestants_.size();
  std::vector<ChildRun> round(n);
  for (size_t k = 0; k < n; ++k) {
    // With three contestants the order is 0 1 2 in round 0, 1 2 0 in round 1 and 2 0 1 in round 2.
    const size_t i = (rounds_ + k) % n;
    const Contestant& c = contestants_[i];
    std::error_code ignored;
    // The error code is ignored: a missing output is not a failure.
    std::filesystem::remove(c.output, ignored);
    // Nothing written earlier (the media, a previous output) is still going
    // to the disk while this run is timed.
    sync();
    std::this_thread::sleep_for(kSettle);
    auto run = RunChild(c.argv);
    std::filesystem::remove(c.output, ignored);
    // Returning early leaves runs_ and rounds_ unchanged, so every history keeps exactly one run
    // per completed round.
    if (!run) return run.error();
    if (run->exitStatus != 0) return base::Error::Fail(c.name + " failed");
    // Stored by contestant, not by turn, so the rotation does not reorder the histories.
    round[i] = *run;
  }
  for (size_t i = 0; i < n; ++i) runs_[i].push_back(round[i]);
  ++rounds_;
  return {};
}

double AlternatingRuns::MedianSeconds(size_t contestant) const {
  return MedianOf(runs_[contestant], [](const ChildRun& r) { return r.seconds; });
}

double AlternatingRuns::MedianContextSwitches(size_t contestant) const {
  return MedianOf(runs_[contestant],
                  [](const ChildRun& r) { return static_cast<double>(r.contextSwitches); });
}

double AlternatingRuns::MedianRatio(size_t a, size_t b) const {
  std::vector<double> ratios;
  // Each ratio pairs two runs from the same round, which the per-round appends above keep aligned.
  for (size_t r = 0; r < rounds_; ++r) ratios.push_back(runs_[a][r].seconds / runs_[b][r].seconds);
  return Median(ratios);
}

double AlternatingRuns::MedianCpuRatio(size_t a, size_t b) const {
  std::vector<double> ratios;
  for (size_t r = 0; r < rounds_; ++r) {
    ratios.push_back(runs_[a][r].cpuSeconds / runs_[b][r].cpuSeconds);
  }
  return Median(ratios);
}

// The highest over all rounds, unlike the median below.
double AlternatingRuns::PeakMiB(size_t contestant) const {
  double peak = 0;
  for (const ChildRun& run : runs_[contestant]) peak = std::max(peak, run.peakMiB);
  return peak;
}

double AlternatingRuns::MedianPeakMiB(size_t contestant) const {
  return MedianOf(runs_[contestant], [](const ChildRun& r) { return r.peakMiB; });
}

double AlternatingRuns::MedianLoad() const { return Median(loads_); }

}  // namespace kd::bench
