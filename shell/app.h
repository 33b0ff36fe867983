// app.h - the window shell's process entry: start-up, the program ID and Main.
#pragma once

#include <string>
#include <string_view>

namespace kd::shell {

/// The program ID: the last path element of the first command-line argument.
/// The Win32 driver names its window class with it.
const std::string& appID();

/// The shell's start-up, once per process before the application's entry: sets
/// appID from `argv0`, then runs the platform's steps (drop procedures, GPU
/// back-ends, log routing) in their order.
void Startup(std::string_view argv0);

/// Takes over the calling thread, the process's main thread; never returns.
/// The application ends the process from its UI thread.
[[noreturn]] void Main();

/// The platform's start-up steps; the Win32 driver supplies them.
void platformStartup();

}  // namespace kd::shell
