// window_class_windows_test.cpp - the window class, registered once per
// process: a program of its own, whose registration is made to fail.
#include "shell/window_class_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "base/utf.h"
#include "shell/app.h"
#include "shell/live_window_test.h"
#include "shell/window.h"
#include "shell/window_windows.h"

namespace kd::shell {
namespace {

TEST(Win32WindowClass, AFailedRegistrationFailsEveryWindow) {
  ASSERT_TRUE(testing::haveDisplay());
  Startup();
  // A class of the program's name, there before the first window, makes the
  // driver's registration fail.
  const std::wstring name = base::Utf8ToWide(appID());
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = name.c_str();
  ASSERT_NE(RegisterClassExW(&wc), 0);
  const std::string want =
      "RegisterClassExW failed: " + systemErrorText(ERROR_CLASS_ALREADY_EXISTS);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("window " + std::to_string(i + 1));
    Window w;
    WindowEvent e = w.Event();
    const auto* destroyed = std::get_if<DestroyEvent>(&e);
    ASSERT_NE(destroyed, nullptr);
    EXPECT_EQ(destroyed->Err.text(), want);
  }
}

}  // namespace
}  // namespace kd::shell
