// dpi_windows.h - the display's pixels per inch, as far as the system tells.
#pragma once

#include <windows.h>

namespace kd::shell {

/// The primary monitor's effective DPI, else the screen's, else 96.
int systemDPI();
/// The window's own DPI where the system has it, else the system DPI.
int windowDPI(::HWND h);

}  // namespace kd::shell
