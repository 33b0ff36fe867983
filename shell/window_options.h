// window_options.h - window settings (Config), the options that edit them,
// window modes and the window-action bit set.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/color.h"
#include "ui/geom.h"
#include "ui/layout.h"
#include "ui/window_action.h"

namespace kd::shell {

using ui::Metric;

enum class WindowMode : uint8_t { Windowed = 0, Fullscreen = 1, Minimized = 2, Maximized = 3 };

/// "windowed", "fullscreen", "minimized", "maximized"; empty for other values.
std::string String(WindowMode mode);

enum class Orientation : uint8_t { Any = 0, Landscape = 1, Portrait = 2 };

/// "any", "landscape", "portrait"; empty for other values.
std::string String(Orientation orientation);

/// The window's settings.
struct Config {
  ui::ImagePoint Size;     // client area, pixels
  ui::ImagePoint MaxSize;  // (0, 0): no limit
  ui::ImagePoint MinSize;
  std::string Title;
  WindowMode Mode = WindowMode::Windowed;
  ui::Color StatusColor, NavigationColor;      // carried only
  Orientation orientation = Orientation::Any;  // carried only
  bool CustomRenderer = false;                 // the shell draws nothing and makes no GPU context
  bool Decorated = false;
  bool TopMost = false;
  bool Focused = false;
  float decoHeight = 0;  // dp, fallback title bar; set only by decoHeightOpt
  friend bool operator==(const Config&, const Config&) = default;
};

/// Edits a Config; `metric` converts dp lengths to pixels.
using Option = std::function<void(Metric metric, Config& cfg)>;

/// Applies the options in order, a later one overriding an earlier one.
void applyOptions(Config& cfg, Metric metric, const std::vector<Option>& options);

/// A dp length in pixels: times pixels per dp (1 when 0), in double precision,
/// rounded half away from zero.
int dpToPixels(float pxPerDp, float dp);

Option Title(std::string title);
Option Size(float width, float height);
Option MinSize(float width, float height);
Option MaxSize(float width, float height);
Option Decorated(bool decorated);
/// The fallback title-bar height in dp; internal to the shell.
Option decoHeightOpt(float height);
/// Sets the mode; the shell's form of the mode action bits.
Option ModeOption(WindowMode mode);

/// Window actions as a bit set, the toolkit's; the first four are mode bits.
using ui::CenterAction;
using ui::CloseAction;
using ui::FullscreenAction;
using ui::MaximizeAction;
using ui::MinimizeAction;
using ui::MoveAction;
using ui::RaiseAction;
using ui::UnmaximizeAction;
using ui::WindowAction;

struct SplitActions {
  std::vector<Option> modeOptions;  // one per mode bit, lowest bit first
  WindowAction rest = 0;            // the bits that are not mode bits
};

/// Turns the mode bits into mode options in ascending bit order, so the
/// highest mode bit decides, and keeps the other bits.
SplitActions splitActions(WindowAction actions);

}  // namespace kd::shell
