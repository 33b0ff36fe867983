// log.cpp - log lines, written whole so that threads do not interleave.
#include "kdconverter/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "base/environment.h"

namespace kd::app {

void logLine(std::string_view text) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
  std::string line = stamp;
  line.append(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

bool debugLogging() {
  const std::optional<std::string> v = base::GetEnv("KDDEBUG");
  return v && !v->empty();
}

}  // namespace kd::app
