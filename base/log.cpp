// log.cpp - the process's log and its settings.
#include "base/log.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace kd::base {
namespace {

struct logState {
  std::mutex mu;
  LogWriter writer;
  bool dateTime = true;
};

logState& state() {
  static logState s;
  return s;
}

Result<size_t> writeStderr(std::string_view entry) {
  size_t n = std::fwrite(entry.data(), 1, entry.size(), stderr);
  std::fflush(stderr);
  if (n != entry.size()) return Error::Fail("short write to standard error");
  return n;
}

std::string dateTimePrefix() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char buf[32];
  size_t n = std::strftime(buf, sizeof(buf), "%Y/%m/%d %H:%M:%S ", &local);
  return std::string(buf, n);
}

}  // namespace

void Log(std::string_view message) {
  logState& s = state();
  // One lock around formatting and writing keeps entries whole and in order.
  std::lock_guard lock(s.mu);
  std::string entry;
  if (s.dateTime) entry = dateTimePrefix();
  entry += message;
  if (entry.empty() || entry.back() != '\n') entry += '\n';
  // A lost log line has nowhere to be reported.
  (void)(s.writer ? s.writer(entry) : writeStderr(entry));
}

void SetLogOutput(LogWriter writer) {
  logState& s = state();
  std::lock_guard lock(s.mu);
  s.writer = std::move(writer);
}

void SetLogDateTime(bool on) {
  logState& s = state();
  std::lock_guard lock(s.mu);
  s.dateTime = on;
}

}  // namespace kd::base
