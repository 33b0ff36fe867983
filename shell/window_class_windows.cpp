// window_class_windows.cpp - registering the window class once per process.
#include "shell/window_class_windows.h"

#include <mutex>
#include <string>

#include "base/utf.h"
#include "shell/app.h"
#include "shell/window_icon_windows.h"
#include "shell/window_windows.h"

namespace kd::shell {
namespace {

// With CS_OWNDC each window keeps its own device context for its whole lifetime.
constexpr DWORD kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;

classResources& resources() {
  // A function-local static gives one set of resources for the whole process.
  static classResources res;
  return res;
}

base::Error initResources() {
  classResources& res = resources();
  // This is called before the class and any window exist, and it sets DPI awareness for the whole
  // process.
  SetProcessDPIAware();
  res.module = GetModuleHandleW(nullptr);
  if (res.module == nullptr) return callFailed("GetModuleHandleW", GetLastError());
  res.arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  if (res.arrow == nullptr) return callFailed("LoadCursorW", GetLastError());
  // No icon is no error: the class then has none.
  HICON icon = classIcon(res.module);
  const std::string& id = appID();
  // An embedded NUL would cut the wide class name short, so such an id is refused before anything
  // is registered.
  if (id.find('\0') != std::string::npos) return base::Error::Fail("invalid argument");
  // The string is static so that it outlives this call, as does the pointer to it stored in wc.
  static std::wstring className;
  className = base::Utf8ToWide(id);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = kClassStyle;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = res.module;
  wc.hIcon = icon;
  wc.lpszClassName = className.c_str();
  res.atom = RegisterClassExW(&wc);
  // The call fails if a class of the same name already exists in the process, which the test
  // relies on.
  if (res.atom == 0) return callFailed("RegisterClassExW", GetLastError());
  return {};
}

}  // namespace

const classResources& windowClass() { return resources(); }

base::Error callFailed(const char* call, DWORD code) {
  return base::Error::Fail(std::string(call) + " failed: " + systemErrorText(code));
}

base::Error initResourcesOnce() {
  static std::once_flag once;
  static base::Error outcome;
  // The first caller runs the registration and concurrent callers wait for it. Every call then
  // returns the same stored outcome, and a failure is not retried.
  std::call_once(once, [] { outcome = initResources(); });
  return outcome;
}

}  // namespace kd::shell
