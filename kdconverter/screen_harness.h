// screen_harness.h - frames of the screens for tests: a router for input
// and a state record over the built-in fonts.
#pragma once

#include <memory>

#include "kdconverter/ui_state.h"
#include "ui/font.h"
#include "ui/router.h"

namespace kd::app {

inline ui::Theme screenTheme() {
  static std::shared_ptr<ui::Shaper> shaper = std::make_shared<ui::Shaper>(ui::BuiltinCollection());
  return ui::NewTheme(shaper);
}

struct screenHarness {
  static constexpr ui::ImagePoint kWindow{760, 520};
  ui::Router router;
  ui::OpList ops;
  UI state;

  explicit screenHarness(ConvertFunc convert = converter::Convert)
      : state(screenTheme(), std::move(convert)) {}

  // Lays out and hands one frame to the router, as the event loop does.
  void frame(float pxPerDp = 1) {
    ops.Reset();
    state.drainEvents();
    state.syncTheme();
    ui::LayoutContext ctx{
        ui::Constraints::Exact({int(kWindow.X * pxPerDp), int(kWindow.Y * pxPerDp)}),
        {pxPerDp, pxPerDp},
        {},
        {},
        router.Source(),
        &ops};
    state.handleKeys(ctx);
    state.layout(ctx);
    router.Frame(ops);
  }
  void move(ui::Point at) {
    ui::PointerEvent e;
    e.Kind = ui::PointerKind::Move;
    e.Position = at;
    router.Queue(e);
  }
  void key(std::string name, ui::Modifiers mods = 0, ui::KeyState state = ui::KeyState::Press) {
    router.Queue(ui::KeyEvent{std::move(name), mods, state});
  }
  void click(ui::Point at) {
    ui::PointerEvent e;
    e.Kind = ui::PointerKind::Press;
    e.Buttons = ui::ButtonPrimary;
    e.Position = at;
    router.Queue(e);
    e.Kind = ui::PointerKind::Release;
    router.Queue(e);
  }
  void addRow(std::string name, int64_t size, FileStatus status) {
    FileItem item;
    item.Path = "C:\\rec\\" + name;
    item.Name = std::move(name);
    item.Size = size;
    item.Status = status;
    state.files.push_back(std::move(item));
  }
};

}  // namespace kd::app
