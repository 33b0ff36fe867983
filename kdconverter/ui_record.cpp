// ui_record.cpp - the state changes of the UI record: settings, the file
// list, the run, and the queued results taken at the start of each frame.
#include "base/log.h"
#include "base/path.h"
#include "kdconverter/log.h"
#include "kdconverter/ui_state.h"

namespace kd::app {

void UI::invalidate() {
  if (win) win->Invalidate();
}

void UI::persist() {
  // A failed write leaves the values in memory as set; nothing is shown.
  (void)saveConfigTo(settingsFile, lang, dark, aspect, filterG711, outputDir);
}

void UI::toggleTheme() {
  dark = !dark;
  pal = dark ? darkPalette : lightPalette;
  persist();
}

void UI::doClear() {
  if (running()) return;
  files.clear();
  selected = -1;
}

void UI::addFiles(const std::vector<std::string>& paths) {
  const size_t before = files.size();
  app::addFiles(files, paths);
  if (files.size() > before) lastAddedFolder = base::DirName(files.back().Path);
}

void UI::removeSelected() {
  if (app::removeSelected(files, selected, running())) invalidate();
}

void UI::startConversion() {
  windowControl* w = win;
  conv.startConversion(files, outputDir, {aspect, filterG711}, [w] {
    if (w) w->Invalidate();
  });
}

void UI::stopConversion() { conv.stopConversion(); }

void UI::drainEvents() {
  if (addResult) {
    if (std::optional<std::vector<std::string>> paths = addResult->TryReceive()) {
      addResult.reset();
      dialogActive = false;
      if (!paths->empty()) addFiles(*paths);
    }
  }
  if (folderResult) {
    if (std::optional<std::string> folder = folderResult->TryReceive()) {
      folderResult.reset();
      dialogActive = false;
      if (!folder->empty()) {
        outputDir = std::move(*folder);
        persist();
      }
    }
  }
  conv.drainProgress(files, [](const FileItem& row) {
    if (debugLogging()) base::Log(row.Path + ": " + row.ErrMsg);
  });
}

void UI::syncTheme() { th.Palette = {pal.Surface, pal.Fg, pal.Primary, pal.OnPrimary}; }

void UI::handleKeys(ui::LayoutContext& ctx) {
  // No modifier may be held: Shift+Delete or Ctrl+Backspace remove nothing.
  for (const char* name : {"⌦", "⌫"}) {
    const ui::KeyFilter filter{name, 0, 0};
    while (std::optional<ui::KeyEvent> e = ctx.Source.Key(filter)) {
      if (e->State == ui::KeyState::Press) removeSelected();
    }
  }
}

}  // namespace kd::app
