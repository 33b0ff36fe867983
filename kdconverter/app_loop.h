// app_loop.h - the UI thread: the state record built for the window, and the
// event loop that turns window events into state changes and frames.
#pragma once

#include <memory>

#include "base/error.h"
#include "kdconverter/ui_state.h"
#include "shell/window.h"

namespace kd::app {

/// The window's actions and redraw requests, as the UI record uses them.
class shellWindow final : public windowControl {
 public:
  explicit shellWindow(shell::Window& w) : w_(w) {}
  void Perform(ui::WindowAction actions) override { w_.Perform(actions); }
  void Invalidate() override { w_.Invalidate(); }

 private:
  shell::Window& w_;
};

/// The state record for the window, from the settings file.
std::unique_ptr<UI> newUI(windowControl& win);

/// What the loop does with one event besides drawing frames.
void handleDrop(UI& u, const shell::DndEvent& e);

/// The event loop; returns the error that closed the window, or none.
base::Error run(shell::Window& w);

}  // namespace kd::app
