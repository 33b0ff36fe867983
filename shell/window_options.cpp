// window_options.cpp - option constructors and the action split.
#include "shell/window_options.h"

#include <cmath>
#include <utility>

namespace kd::shell {

std::string String(WindowMode mode) {
  switch (mode) {
    case WindowMode::Windowed:
      return "windowed";
    case WindowMode::Fullscreen:
      return "fullscreen";
    case WindowMode::Minimized:
      return "minimized";
    case WindowMode::Maximized:
      return "maximized";
  }
  // Reached only for values outside the enumerators, such as a casted 4.
  return "";
}

std::string String(Orientation orientation) {
  switch (orientation) {
    case Orientation::Any:
      return "any";
    case Orientation::Landscape:
      return "landscape";
    case Orientation::Portrait:
      return "portrait";
  }
  return "";
}

void applyOptions(Config& cfg, Metric metric, const std::vector<Option>& options) {
  // Each option writes into cfg in turn, so the last one to set a field wins.
  for (const Option& opt : options) opt(metric, cfg);
}

int dpToPixels(float pxPerDp, float dp) {
  // A zero scale counts as 1; 1.25 x 760 gives 950, 1.5 x 1 gives 1.5, rounded to 2, and
  // std::round sends -0.5 to -1.
  double scale = pxPerDp == 0 ? 1.0 : static_cast<double>(pxPerDp);
  return static_cast<int>(std::round(scale * static_cast<double>(dp)));
}

Option Title(std::string title) {
  return [title = std::move(title)](Metric, Config& cfg) { cfg.Title = title; };
}

Option Size(float width, float height) {
  return [=](Metric m, Config& cfg) {
    // Size also forces the windowed mode, undoing an earlier maximized or fullscreen mode.
    cfg.Mode = WindowMode::Windowed;
    cfg.Size = {dpToPixels(m.PxPerDp, width), dpToPixels(m.PxPerDp, height)};
  };
}

Option MinSize(float width, float height) {
  return [=](Metric m, Config& cfg) {
    cfg.MinSize = {dpToPixels(m.PxPerDp, width), dpToPixels(m.PxPerDp, height)};
  };
}

Option MaxSize(float width, float height) {
  return [=](Metric m, Config& cfg) {
    cfg.MaxSize = {dpToPixels(m.PxPerDp, width), dpToPixels(m.PxPerDp, height)};
  };
}

Option Decorated(bool decorated) {
  return [=](Metric, Config& cfg) { cfg.Decorated = decorated; };
}

Option decoHeightOpt(float height) {
  return [=](Metric, Config& cfg) { cfg.decoHeight = height; };
}

Option ModeOption(WindowMode mode) {
  return [=](Metric, Config& cfg) { cfg.Mode = mode; };
}

SplitActions splitActions(WindowAction actions) {
  SplitActions out;
  // bit != 0 ends the loop once the top bit shifts out, and bit <= actions ends it once no higher
  // set bit can remain; actions 0x5 visits bits 1, 2 and 4.
  for (WindowAction bit = 1; bit != 0 && bit <= actions; bit <<= 1) {
    if ((actions & bit) == 0) continue;
    switch (bit) {
      case MinimizeAction:
        out.modeOptions.push_back(ModeOption(WindowMode::Minimized));
        break;
      case MaximizeAction:
        out.modeOptions.push_back(ModeOption(WindowMode::Maximized));
        break;
      case UnmaximizeAction:
        out.modeOptions.push_back(ModeOption(WindowMode::Windowed));
        break;
      case FullscreenAction:
        out.modeOptions.push_back(ModeOption(WindowMode::Fullscreen));
        break;
      default:
        // Every other set bit, named action or not, passes through unchanged in rest.
        out.rest |= bit;
    }
  }
  return out;
}

}  // namespace kd::shell
