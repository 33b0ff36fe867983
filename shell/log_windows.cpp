// log_windows.cpp - the debugger-output writer and the routing of the log.
#include "shell/log_windows.h"

#include <windows.h>

#include <string>

#include "base/log.h"
#include "base/utf.h"

namespace kd::shell {

base::Result<size_t> loggerWrite(std::string_view entry) {
  if (entry.find('\0') != std::string_view::npos) return base::Error::Fail("invalid argument");
  std::wstring text = base::Utf8ToWide(entry);
  OutputDebugStringW(text.c_str());
  return entry.size();
}

void routeLog() {
  // A program started from the desktop has no standard error at all.
  if (GetStdHandle(STD_ERROR_HANDLE) != nullptr) return;
  base::SetLogDateTime(false);
  base::SetLogOutput(loggerWrite);
}

}  // namespace kd::shell
