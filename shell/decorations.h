// decorations.h - the state of the fallback title bar.
//
// The shell draws a title bar itself only when decorations are wanted but the
// platform draws no frame. On Windows the system frame is always there, and
// this application asks for no decorations at all, so the bar stays unused.
#pragma once

#include "shell/window_options.h"
#include "ui/decorations.h"
#include "ui/ops.h"
#include "ui/theme.h"

namespace kd::shell {

/// The widget's action set: minimise, maximise, unmaximise, close and move.
inline constexpr WindowAction kDecorationActions =
    MinimizeAction | MaximizeAction | UnmaximizeAction | CloseAction | MoveAction;

struct decorationState {
  ui::OpList ops;         // each frame is assembled into this list
  bool enabled = false;   // the last Decorated option asked for decorations
  Config config;          // the Config the driver last reported
  float height = 0;       // dp: the bar's height, measured at creation
  int currentHeight = 0;  // pixels: the bar's height in the last frame
  ui::Theme theme;
  ui::Decorations widget;
};

/// The bar's height in dp: one layout with no actions and no title, at one
/// pixel per dp, within a height of 200.
float measureDecorationHeight(const ui::Theme& theme);

/// A theme whose shaper knows only the built-in regular face.
ui::Theme decorationTheme();

}  // namespace kd::shell
