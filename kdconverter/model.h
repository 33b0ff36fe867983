// model.h - the file list: its rows, their states and the rules by which
// paths enter and leave it.
//
// Invariants kept by every operation here: no two rows share a `Path`
// (compared byte for byte), rows stay in the order they were added, and the
// selection is -1 or a valid row index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kdconverter/i18n.h"
#include "ui/clickable.h"

namespace kd::app {

/// A row's conversion state. Other values read as StatusWaiting.
enum FileStatus : int {
  StatusWaiting = 0,
  StatusConverting = 1,
  StatusDone = 2,
  StatusError = 3,
};

struct FileItem {
  std::string Path;  // as added, trimmed; the row's identity
  std::string Name;  // last element of Path
  int64_t Size = 0;  // bytes when added; 0 if unreadable then
  FileStatus Status = StatusWaiting;
  std::string ErrMsg;   // text of the last failed conversion
  ui::Clickable click;  // the row's selection area

  /// The state's text from `t`, the record of the current language.
  std::string_view statusText(const texts& t) const;
};

/// Whether the path's extension, lower-cased, is ".avi", ".rkd", ".mp4",
/// ".h264" or ".h265".
bool acceptedExt(std::string_view path);

/// A waiting row with the file's current size (0 if it cannot be read).
FileItem newFileItem(std::string_view path, std::string_view name);

/// Appends, in order, every trimmed path that is not empty, not listed yet,
/// accepted by extension, and names an existing non-folder. Others are
/// skipped silently.
void addFiles(std::vector<FileItem>& files, const std::vector<std::string>& paths);

/// Removes the selected row unless a run is active or nothing valid is
/// selected; the selection then moves to the row that followed, or to the
/// new last row. True when a row was removed, so the caller asks for a redraw.
bool removeSelected(std::vector<FileItem>& files, int& selected, bool running);

/// "512 B", "1.2 KB", "1024.0 KB", "1.0 MB": the unit by integer division,
/// then one decimal rounded to the nearest tenth, ties to even.
std::string humanSize(int64_t n);

}  // namespace kd::app
