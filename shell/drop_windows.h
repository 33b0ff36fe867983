// drop_windows.h - the desktop shell's file drop: shell32's procedures, the
// window that takes drops, and the reading of one drop.
#pragma once

#include <windows.h>
// After windows.h: the drop handle type.
#include <shellapi.h>

#include <string>
#include <vector>

namespace kd::shell {

/// Start-up step: binds DragAcceptFiles, DragQueryFileW and DragFinish; each
/// is looked up in the system folder's shell32.dll on its first call, and a
/// failure there stops the program with the loader's text.
void bindDropProcedures();

/// DragAcceptFiles(h, on); the result is ignored.
void dragAcceptFiles(::HWND h, bool on);

/// Window thread: every path of the drop in the shell's order, as UTF-8
/// (empty names skipped); the drop handle is released in every case.
std::vector<std::string> dropFiles(HDROP h);

/// Window thread, at creation: drops are on for the new window, which from
/// now on is the one SetDropTarget switches.
void acceptDrops(::HWND h);

}  // namespace kd::shell
