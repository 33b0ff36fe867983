// app_loop.cpp - newUI and the event loop.
#include "kdconverter/app_loop.h"

#include <variant>

#include "base/log.h"
#include "kdconverter/config.h"
#include "kdconverter/log.h"
#include "shell/new_context.h"
#include "ui/font.h"

namespace kd::app {

std::unique_ptr<UI> newUI(windowControl& win) {
  auto shaper = std::make_shared<ui::Shaper>(ui::BuiltinCollection());
  auto u = std::make_unique<UI>(ui::NewTheme(std::move(shaper)));
  const settings s = loadConfig();
  u->dark = s.dark;
  u->lang = s.lang;
  u->aspect = s.aspect;
  u->filterG711 = s.filterG711;
  u->outputDir = s.outputDir;
  u->pal = s.dark ? darkPalette : lightPalette;
  u->selected = -1;
  u->win = &win;
  return u;
}

void handleDrop(UI& u, const shell::DndEvent& e) {
  if (debugLogging()) {
    std::string list;
    for (const std::string& f : e.Files) {
      if (!list.empty()) list += ' ';
      list += f;
    }
    base::Log("DndEvent: [" + list + "]");
  }
  u.addFiles(e.Files);
  u.invalidate();
}

base::Error run(shell::Window& w) {
  shellWindow win(w);
  std::unique_ptr<UI> u = newUI(win);
  ui::OpList ops;
  for (;;) {
    shell::WindowEvent e = w.Event();
    if (auto* frame = std::get_if<shell::FrameEvent>(&e)) {
      ui::LayoutContext ctx = shell::NewContext(ops, *frame);
      u->drainEvents();
      u->syncTheme();
      u->handleKeys(ctx);
      u->layout(ctx);
      frame->Frame(ops);
      continue;
    }
    if (auto* destroy = std::get_if<shell::DestroyEvent>(&e)) return destroy->Err;
    // A minimised window draws no frames, while every message of the worker
    // and the dialogs wakes the loop: take them here too, so a batch never
    // waits for the window to be restored.
    u->drainEvents();
    if (auto* drop = std::get_if<shell::DndEvent>(&e)) handleDrop(*u, *drop);
  }
}

}  // namespace kd::app
