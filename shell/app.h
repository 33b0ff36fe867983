// app.h - the window shell's process entry: start-up, the program ID and Main.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kd::shell {

/// The program ID: the last path element of the first command-line argument.
/// The Win32 driver names its window class with it.
const std::string& appID();

/// The last path element of a program's path, either slash.
std::string programID(std::string_view argv0);

/// The shell's start-up, before the application's entry; only the first call
/// acts. Sets appID from the process's command line, then runs the
/// platform's steps (DLL search, drop procedures, GPU back-ends, log routing,
/// URL schemes) in their order.
void Startup();

/// Takes over the calling thread, the process's main thread; never returns.
/// A launch command line's URL is offered first. The application ends the
/// process from its UI thread.
[[noreturn]] void Main();

/// The process's command-line arguments, the program first; the platform
/// supplies them.
std::vector<std::string> commandLine();

/// The platform's start-up steps; the platform supplies them.
void platformStartup();

}  // namespace kd::shell
