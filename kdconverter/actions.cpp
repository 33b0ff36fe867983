// actions.cpp - gives the frame's clicks their effect, before anything of
// the frame is drawn.
#include "kdconverter/ui_state.h"
#include "ui/window_action.h"

namespace kd::app {

// Checks every clickable once per frame in this fixed order, so several clicks in one frame all
// take effect. The language items close the menu; the aspect and G711 items leave it open. Each
// settings change calls persist() at once. The about box closes on a click on its scrim or on OK.
void UI::handleActions(ui::LayoutContext& ctx) {
  if (startBtn.Clicked(ctx)) {
    if (running()) {
      stopConversion();
    } else {
      startConversion();
    }
  }
  if (addBtn.Clicked(ctx)) doAddFiles();
  if (clearBtn.Clicked(ctx)) doClear();
  if (menuBtn.Clicked(ctx)) menuOpen = !menuOpen;
  if (minBtn.Clicked(ctx) && win) win->Perform(ui::MinimizeAction);
  if (closeBtn.Clicked(ctx) && win) win->Perform(ui::CloseAction);
  if (deleteBtn.Clicked(ctx)) removeSelected();
  if (menuOverlay.Clicked(ctx)) menuOpen = false;
  if (mnRU.Clicked(ctx)) {
    lang = LangRU;
    menuOpen = false;
    persist();
  }
  if (mnEN.Clicked(ctx)) {
    lang = LangEN;
    menuOpen = false;
    persist();
  }
  if (mnDark.Clicked(ctx)) toggleTheme();
  if (mnAspNone.Clicked(ctx)) {
    aspect = "";
    persist();
  }
  if (mnAsp43.Clicked(ctx)) {
    aspect = "4:3";
    persist();
  }
  if (mnAsp169.Clicked(ctx)) {
    aspect = "16:9";
    persist();
  }
  if (mnG711.Clicked(ctx)) {
    filterG711 = !filterG711;
    persist();
  }
  if (mnStorage.Clicked(ctx)) {
    menuOpen = false;
    doChooseStorage();
  }
  if (mnAbout.Clicked(ctx)) {
    aboutOpen = true;
    menuOpen = false;
  }
  if (aboutOverlay.Clicked(ctx)) aboutOpen = false;
  if (aboutClose.Clicked(ctx)) aboutOpen = false;
  // Each clicked row sets the selection to its index; if several rows report a click in one frame,
  // the last one wins.
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].click.Clicked(ctx)) selected = int(i);
  }
}

}  // namespace kd::app
