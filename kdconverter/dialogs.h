// dialogs.h - the open-files and folder dialogs, shown by a hidden Windows
// PowerShell whose standard output carries the choice, one path a line.
//
// Each script ends by printing a fixed line, so a powershell.exe that does
// not run scripts (Wine's own prints nothing) is told from a dialog the user
// cancelled. A PowerShell that cannot be started or fails counts as missing
// too. Where there is no working PowerShell the system's own dialogs stand
// in, with the same results; under KDDEBUG the reason is logged. Each call
// blocks its thread until the dialog closes; a cancel gives nothing.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace kd::app {

/// Whether this run's PowerShell turned out missing or not to run the
/// scripts; once it has, every later dialog goes to the system's own at once.
class powerShellStatus {
 public:
  bool missing() const { return missing_.load(); }
  void setMissing() { missing_.store(true); }

 private:
  std::atomic<bool> missing_{false};
};

/// Runs the script and returns its standard output as UTF-8 text; fails,
/// with the reason, when PowerShell could not start or ended with a non-zero
/// status.
base::Result<std::string> runPS(const std::string& script);

/// Gives the calling thread the user's preferred interface languages.
void inheritUserUILang();

/// Whether powershell.exe is in the system folder.
bool havePowerShell();
/// The system's own open-files and folder dialogs, where there is no
/// PowerShell: the same filters, results and cancels. Each opens in the
/// folder given, when there is one; the folder dialog takes a typed path.
std::vector<std::string> systemFileDialog(const std::string& title,
                                          const std::string& initialFolder);
std::string systemFolderDialog(const std::string& description, const std::string& initial);

/// What the dialogs take from the system, in one table that tests replace.
struct dialogSystem {
  std::function<bool()> powerShellPresent = app::havePowerShell;
  std::function<base::Result<std::string>(const std::string& script)> runScript = app::runPS;
  std::function<std::vector<std::string>(const std::string& title,
                                         const std::string& initialFolder)>
      fileDialog = app::systemFileDialog;
  std::function<std::string(const std::string& description, const std::string& initial)>
      folderDialog = app::systemFolderDialog;
};

/// The chosen files in the dialog's order; none after a cancel or failure.
/// `initialFolder` is where the system's own dialog opens ("" for its
/// default); the PowerShell dialog keeps its own.
std::vector<std::string> openFileDialog(const std::string& title, const std::string& initialFolder,
                                        powerShellStatus& powerShell,
                                        const dialogSystem& system = {});
/// The chosen folder; "" after a cancel or failure. An empty `initial`
/// opens without a preset folder.
std::string openFolderDialog(const std::string& description, const std::string& initial,
                             powerShellStatus& powerShell, const dialogSystem& system = {});

/// The two dialog scripts.
std::string openFileScript(std::string_view title);
std::string openFolderScript(std::string_view description, std::string_view initial);

/// The line each script prints last. No path holds "<" or ">".
inline constexpr std::string_view kScriptEndLine = "<kdconverter dialog end>";
/// The script as PowerShell runs it: followed by printing the end line.
std::string withEndLine(std::string_view script);
/// What the script printed before its end line; none without that line (the
/// script did not run to its end, or not at all).
std::optional<std::string_view> scriptOutput(std::string_view output);

/// The text's non-empty lines, trimmed, in order.
std::vector<std::string> splitLines(std::string_view text);

/// The text for use inside a PowerShell single-quoted string: each "'" and
/// each of the quotes PowerShell takes for one (U+2018 to U+201B) doubled.
std::string escapePS(std::string_view text);

/// The command line that gives a Windows program exactly these arguments
/// (the quoting rules of the C runtime's and CommandLineToArgvW's parser).
std::string windowsCommandLine(const std::vector<std::string>& args);

/// `<system folder>\WindowsPowerShell\v1.0\powershell.exe`, by full path so
/// that no program of the working or the program's own folder is run.
std::string powershellPath(std::string_view systemFolder);

/// The dialogs' filter pairs (text, patterns), shared by the PowerShell
/// script and the system's dialog.
inline constexpr std::string_view kVideoFilterName =
    "Video files (*.avi;*.rkd;*.h264;*.h265;*.mp4)";
inline constexpr std::string_view kVideoFilterPatterns = "*.avi;*.rkd;*.h264;*.h265;*.mp4";
inline constexpr std::string_view kAllFilterName = "All files (*.*)";
inline constexpr std::string_view kAllFilterPatterns = "*.*";

}  // namespace kd::app
