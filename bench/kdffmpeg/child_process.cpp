// child_process.cpp - posix_spawn and wait4, for time, CPU, peak memory and
// context switches.
#include "bench/kdffmpeg/child_process.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>

// Declared here because posix_spawnp needs an environment to hand on, so the child inherits this
// process's whole environment, including anything set with setenv before the call.
extern char** environ;

namespace kd::bench {

base::Result<ChildRun> RunChild(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // posix_spawnp takes non-const char pointers; the strings stay owned by `argv`, which outlives
  // the spawn, and the trailing null ends the list.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // posix_spawnp returns its error number instead of setting errno, so the text comes from `rc`.
  if (int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ); rc != 0) {
    return base::Error::Fail("cannot start " + argv[0] + ": " + std::strerror(rc));
  }
  int status = 0;
  rusage usage{};
  // wait4 blocks until this one child exits and fills `usage` with that child's own totals.
  if (wait4(pid, &status, 0, &usage) != pid) {
    return base::Error::Fail("cannot wait for " + argv[0] + ": " + std::strerror(errno));
  }
  ChildRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // For example, 204800 KiB gives 200 MiB.
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  run.contextSwitches = usage.ru_nvcsw + usage.ru_nivcsw;
  // A child ended by a signal reports -1.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace kd::bench
