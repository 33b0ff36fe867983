// url_scheme_windows.h - URL schemes recorded for the current user, and the
// hand-over of a launch URL to the program's running instance.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace kd::shell {

/// Start-up step, with the build's scheme list and the process's arguments:
/// nothing with the empty list. Otherwise stale registrations are removed and
/// the list registered, on tasks of their own; a running instance gets the
/// launch URL and this process ends.
void urlSchemeStartup(std::string_view schemeList, const std::vector<std::string>& args);

/// The schemes last registered for the program (its "URISchemes" value).
std::vector<std::string> registeredSchemes(const std::string& programID);
/// Registers each non-empty scheme, then records the whole list.
base::Error registerSchemes(const std::string& programID, const std::vector<std::string>& schemes);
/// Removes the schemes that the program owns; others stay.
void unregisterSchemes(const std::string& programID, const std::vector<std::string>& schemes);
/// Hands the URL to the window with WM_COPYDATA, synchronously.
void broadcastURI(::HWND window, std::string_view url);

/// The COPYDATASTRUCT marker of a forwarded launch URL.
inline constexpr ULONG_PTR kLaunchURLMarker = 0xFFFFFF00;

}  // namespace kd::shell
