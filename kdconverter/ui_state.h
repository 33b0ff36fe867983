// ui_state.h - the application's one state record and its screen functions.
//
// Only the UI thread reads and writes the record. The screen functions draw
// from it and bind its click states; the clicks are applied at the start of
// the next frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "kdconverter/config.h"
#include "kdconverter/dialogs.h"
#include "kdconverter/i18n.h"
#include "kdconverter/model.h"
#include "kdconverter/palette.h"
#include "kdconverter/runner.h"
#include "shell/drop_target.h"
#include "ui/clickable.h"
#include "ui/decorations.h"
#include "ui/layout.h"
#include "ui/list.h"
#include "ui/theme.h"
#include "ui/window_action.h"

namespace kd::app {

/// What the screens need of the window: its actions and redraw requests.
class windowControl {
 public:
  virtual ~windowControl() = default;
  /// Performs the window actions, a set of ui::WindowAction bits (the
  /// toolbar asks for ui::MinimizeAction and ui::CloseAction).
  virtual void Perform(ui::WindowAction actions) = 0;
  virtual void Invalidate() = 0;
};

/// The dialogs and the drop-target switch that the dialog threads call;
/// tests put stand-ins in their place. The dialogs share what they found out
/// about PowerShell.
struct dialogFuncs {
  std::shared_ptr<powerShellStatus> powerShell = std::make_shared<powerShellStatus>();
  std::function<std::vector<std::string>(const std::string& title,
                                         const std::string& initialFolder)>
      openFiles = [ps = powerShell](const std::string& title, const std::string& initialFolder) {
        return openFileDialog(title, initialFolder, *ps);
      };
  std::function<std::string(const std::string& description, const std::string& initial)>
      openFolder = [ps = powerShell](const std::string& description, const std::string& initial) {
        return openFolderDialog(description, initial, *ps);
      };
  std::function<void(bool on)> setDropTarget = shell::SetDropTarget;
};

using AddResultQueue = base::Channel<std::vector<std::string>>;
using FolderResultQueue = base::Channel<std::string>;

/// The program's version and build date, shown in the about box.
inline constexpr std::string_view version = "2.5";
inline constexpr std::string_view buildDate = "2026-07-21";

/// One row of the menu.
struct menuItem {
  std::string label;
  ui::Clickable* btn = nullptr;  // none for headers and the separator
  bool checked = false;          // the row carries the mark
  bool radio = false;            // one of the choices; drawing ignores it
  bool header = false;           // a header or the separator: no clicks
};

/// A window button's look on the toolbar.
struct winButtonStyle {
  ui::WindowGlyph glyph = ui::WindowGlyph::Minimize;
  bool closeColors = false;  // the close button's highlight and hovered glyph
};

struct UI {
  ui::Theme th;
  Palette pal = lightPalette;
  bool dark = false;
  Lang lang = LangRU;
  std::string aspect;
  bool filterG711 = false;
  std::string outputDir;
  std::vector<FileItem> files;
  std::string lastAddedFolder;  // the folder of the last file listed in this run
  int selected = -1;
  conversionRun conv;  // running, stopReq and progress of the active run
  bool dialogActive = false;
  std::shared_ptr<AddResultQueue> addResult;        // none unless a dialog is open
  std::shared_ptr<FolderResultQueue> folderResult;  // none unless a dialog is open
  ui::Clickable startBtn, addBtn, clearBtn, menuBtn, minBtn, closeBtn;
  ui::Clickable deleteBtn;
  ui::List list;
  bool menuOpen = false;
  ui::Clickable menuOverlay;
  ui::Clickable mnRU, mnEN, mnDark, mnAspNone, mnAsp43, mnAsp169, mnG711, mnStorage, mnAbout;
  bool aboutOpen = false;
  ui::Clickable aboutOverlay;
  ui::Clickable aboutClose;
  windowControl* win = nullptr;
  dialogFuncs dialogs;
  std::string settingsFile = configPath();  // where persist writes

  explicit UI(ui::Theme theme, ConvertFunc convert = converter::Convert)
      : th(std::move(theme)), conv(std::move(convert)) {}
  UI(const UI&) = delete;
  UI& operator=(const UI&) = delete;

  bool running() const { return conv.running(); }

  // The frame's steps before the screen: queued results, theme, keys.
  void drainEvents();
  void syncTheme();
  void handleKeys(ui::LayoutContext& ctx);

  // What the clicks and keys do.
  void persist();
  void toggleTheme();
  void doClear();
  void addFiles(const std::vector<std::string>& paths);
  void removeSelected();
  void startConversion();
  void stopConversion();
  void doAddFiles();
  void doChooseStorage();
  void invalidate();

  // Screen root.
  ui::Dimensions layout(ui::LayoutContext ctx);

  // Toolbar.
  ui::Dimensions layoutToolbar(ui::LayoutContext ctx, const texts& t);
  ui::Dimensions primaryButton(ui::LayoutContext ctx, ui::Clickable& click, std::string_view text,
                               ui::Color fillColor);
  ui::Dimensions toolButton(ui::LayoutContext ctx, ui::Clickable& click, std::string_view text);
  ui::Dimensions winButton(ui::LayoutContext ctx, ui::Clickable& click, winButtonStyle style);

  // File list view.
  ui::Dimensions layoutList(ui::LayoutContext ctx, const texts& t);
  ui::Dimensions layoutColumns(ui::LayoutContext ctx, const texts& t);
  ui::Dimensions layoutRow(ui::LayoutContext ctx, int index, const texts& t);
  ui::Dimensions rowContent(ui::LayoutContext ctx, std::string_view first, std::string_view second,
                            std::string_view third, ui::Color color, bool bold);
  ui::Dimensions rowContentStatus(ui::LayoutContext ctx, int index, FileItem& item,
                                  ui::Color statusColor, const texts& t);
  ui::Dimensions cell(ui::LayoutContext ctx, std::string_view text, ui::Color color, bool bold,
                      ui::TextAlignment alignment);
  ui::Dimensions layoutEmpty(ui::LayoutContext ctx, const texts& t);

  // Menu.
  ui::Dimensions layoutMenu(ui::LayoutContext ctx, const texts& t);
  std::vector<menuItem> menuItems(const texts& t);
  ui::Dimensions menuBody(ui::LayoutContext ctx, const std::vector<menuItem>& items);
  ui::Dimensions menuRow(ui::LayoutContext ctx, const menuItem& item);

  // About box.
  ui::Dimensions layoutAbout(ui::LayoutContext ctx, const texts& t);
  ui::Dimensions aboutBody(ui::LayoutContext ctx, const texts& t);

  // Click dispatch, at the start of every layout.
  void handleActions(ui::LayoutContext& ctx);

  /// A label in the theme's face.
  ui::Dimensions text(ui::LayoutContext ctx, std::string_view s, float sizeSp, ui::Color color,
                      bool bold = false, ui::TextAlignment alignment = ui::TextAlignment::Start,
                      int maxLines = 0) const;
};

/// The status colour of a row.
ui::Color statusColor(const Palette& pal, FileStatus status);

/// The about text with the version and the build date put in.
std::string aboutText(const texts& t);

}  // namespace kd::app
