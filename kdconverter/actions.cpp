// actions.cpp - gives the frame's clicks their effect, before anything of
// the frame is drawn.
#include "kdconverter/config.h"
#include "kdconverter/ui_state.h"

namespace kd::app {

namespace {

constexpr uint32_t kMinimize = 1;
constexpr uint32_t kClose = 64;

}  // namespace

void UI::handleActions(ui::LayoutContext& ctx) {
  // A failed write leaves the values in memory as set; nothing is shown.
  auto persist = [&] { (void)saveConfig(lang, dark, aspect, filterG711, outputDir); };
  windowControl* w = win;
  if (startBtn.Clicked(ctx)) {
    if (running()) {
      conv.stopConversion();
    } else {
      conv.startConversion(files, outputDir, {aspect, filterG711}, [w] {
        if (w) w->Invalidate();
      });
    }
  }
  // The open-files dialog is not wired in yet; the click is taken.
  (void)addBtn.Clicked(ctx);
  if (clearBtn.Clicked(ctx) && !running()) {
    files.clear();
    selected = -1;
  }
  if (menuBtn.Clicked(ctx)) menuOpen = !menuOpen;
  if (minBtn.Clicked(ctx) && win) win->Perform(kMinimize);
  if (closeBtn.Clicked(ctx) && win) win->Perform(kClose);
  if (deleteBtn.Clicked(ctx)) removeSelected(files, selected, running());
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
  if (mnDark.Clicked(ctx)) {
    dark = !dark;
    pal = dark ? darkPalette : lightPalette;
    persist();
  }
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
  // The folder dialog is not wired in yet; the click closes the menu.
  if (mnStorage.Clicked(ctx)) menuOpen = false;
  if (mnAbout.Clicked(ctx)) {
    aboutOpen = true;
    menuOpen = false;
  }
  if (aboutOverlay.Clicked(ctx)) aboutOpen = false;
  if (aboutClose.Clicked(ctx)) aboutOpen = false;
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].click.Clicked(ctx)) selected = int(i);
  }
}

}  // namespace kd::app
