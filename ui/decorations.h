// decorations.h - a ready-made window title bar.
//
// A row of the title, in an area that takes the free width and carries the
// move action, then buttons for minimise, maximise or restore, and close;
// each shown only when its action is in the style's set.
#pragma once

#include <memory>
#include <string>

#include "ui/clickable.h"
#include "ui/layout.h"
#include "ui/theme.h"
#include "ui/window_action.h"

namespace kd::ui {

/// The glyphs of the window buttons.
enum class WindowGlyph { Minimize, Maximize, Restore, Close };

/// Strokes `glyph` across `box` (pixels) with a line `stroke` pixels wide.
void DrawWindowGlyph(LayoutContext& ctx, WindowGlyph glyph, Rect box, float stroke, Color color);

class Decorations {
 public:
  /// The actions clicked since the last call.
  WindowAction Update(LayoutContext& ctx);
  /// While maximised, the maximise button shows restore and reports unmaximise.
  void Maximized(bool maximized) { maximized_ = maximized; }
  bool Maximized() const { return maximized_; }

 private:
  friend struct DecorationsStyle;
  Clickable minimize_;
  Clickable maximize_;
  Clickable close_;
  bool maximized_ = false;
};

struct DecorationsStyle {
  ui::Decorations* Decorations = nullptr;
  WindowAction Actions = 0;
  std::string Title;
  ui::Color Background;
  ui::Color Foreground;
  float TitleSize = 16;  // sp
  std::shared_ptr<ui::Shaper> Shaper;

  Dimensions Layout(LayoutContext ctx) const;
};

DecorationsStyle MakeDecorations(const Theme& theme, Decorations& decorations, WindowAction actions,
                                 std::string title);

}  // namespace kd::ui
