// window_action.h - the window-action bit set, the one definition the
// toolkit's input areas, the decorations, the shell and the application share.
#pragma once

#include <cstdint>

namespace kd::ui {

/// Window actions as a bit set; the first four are mode bits. An input area
/// may carry them (the shell's hit test answers MoveAction as the caption).
using WindowAction = uint32_t;
inline constexpr WindowAction MinimizeAction = 1;
inline constexpr WindowAction MaximizeAction = 2;
inline constexpr WindowAction UnmaximizeAction = 4;
inline constexpr WindowAction FullscreenAction = 8;
inline constexpr WindowAction RaiseAction = 16;
inline constexpr WindowAction CenterAction = 32;
inline constexpr WindowAction CloseAction = 64;
inline constexpr WindowAction MoveAction = 128;

}  // namespace kd::ui
