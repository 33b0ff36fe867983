// window_decorations.cpp - the fallback title bar drawn by the shell.
#include "shell/window.h"

#include <memory>

#include "shell/fatal.h"
#include "ui/font.h"
#include "ui/layout.h"

namespace kd::shell {

ui::Theme decorationTheme() {
  // The theme shapes text with the regular font collection.
  return ui::NewTheme(std::make_shared<ui::Shaper>(ui::RegularCollection()));
}

float measureDecorationHeight(const ui::Theme& theme) {
  ui::OpList scratch;
  ui::Decorations widget;
  ui::DecorationsStyle style = ui::MakeDecorations(theme, widget, 0, "");
  ui::LayoutContext ctx;
  // The constraints give zero width and a height of up to 200; the height the bar lays out to is
  // the measured value.
  ctx.Constraints = {{0, 0}, {0, 200}};
  ctx.Ops = &scratch;
  return static_cast<float>(style.Layout(ctx).Size.Y);
}

bool Window::fallbackDecorate() const {
  // The bar is drawn only when decorations are enabled, the reported configuration is undecorated,
  // the mode is not Fullscreen and nocontext is false.
  return decorations.enabled && !decorations.config.Decorated &&
         decorations.config.Mode != WindowMode::Fullscreen && !nocontext;
}

ui::ImagePoint Window::decorate(const FrameEvent& e, ui::OpList& ops) {
  if (!fallbackDecorate()) return {0, 0};
  const Config& reported = decorations.config;
  ui::DecorationsStyle style = ui::MakeDecorations(decorations.theme, decorations.widget,
                                                   kDecorationActions, reported.Title);
  if (String(reported.Mode).empty()) fatal("unknown WindowMode " + String(reported.Mode));

  ui::LayoutContext ctx;
  ctx.Constraints = ui::Constraints::Exact(e.Size);
  ctx.Metric = e.metric;
  ctx.Now = e.Now;
  ctx.Source = e.Source;
  ctx.Ops = &ops;

  // Clicks on the bar are split into two parts: mode options, handed to Configure, and the
  // remaining action bits, handed to Perform.
  SplitActions clicked = splitActions(decorations.widget.Update(ctx));
  driver* d = currentDriver();
  if (!clicked.modeOptions.empty()) d->Configure(std::move(clicked.modeOptions));
  if (clicked.rest != 0) d->Perform(clicked.rest);

  (void)style.Layout(ctx);

  // When the bar's height in pixels changes, a decorated configuration is recorded whose size,
  // through effectiveConfig, excludes the bar.
  int height = dpToPixels(e.metric.PxPerDp, reported.decoHeight);
  if (height != decorations.currentHeight) {
    decorations.currentHeight = height;
    Config cfg = effectiveConfig();
    cfg.Decorated = true;
    coalesced.cfg = ConfigEvent{cfg};
  }
  // The returned offset pushes the client's content below the bar; handle(frameEvent) subtracts it
  // from the frame's size.
  return {0, height};
}

}  // namespace kd::shell
