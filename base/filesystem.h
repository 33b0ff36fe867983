// filesystem.h - folders, removal and the places the system names.
//
// Names are UTF-8 (UTF-16 towards Windows). Failures carry the operation,
// the path and the system's own text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/os_error.h"

namespace kd::base {

/// Creates the folder and any missing parents (permission bits 0755). An
/// existing folder is success.
Error CreateDirectories(std::string_view path);

/// Creates a new folder "<parent>/<prefix><random>" that did not exist
/// before (never reuses an existing one) and returns its path.
Result<std::string> CreateUniqueDirectory(std::string_view parent, std::string_view prefix);

/// Creates one folder (permission bits 0755). `alreadyExists` tells a
/// name already taken apart from other failures.
Error MakeDirectory(std::string_view path, bool* alreadyExists);
bool IsDirectory(std::string_view path);

Error RemoveFile(std::string_view path);
/// Removes an empty folder.
Error RemoveEmptyDirectory(std::string_view path);
/// Removes a file, or a folder with everything in it. Symbolic links are
/// removed, never followed.
Error RemoveTree(std::string_view path);

/// What a path names, the link itself rather than its target: a POSIX
/// symbolic link is a file (unlinked), a Windows reparse point on a folder
/// a folder link (removed as an empty folder).
enum class EntryKind { kFile, kFolder, kFolderLink };
Result<EntryKind> EntryKindOf(std::string_view path);

/// What a path names, a final link itself rather than its target.
enum class PathKind {
  kMissing,  ///< nothing by that name
  kRegular,  ///< a regular file
  kOther,    ///< a folder, a link, a device, a pipe, ...
};
/// How a look at a path reports what it cannot tell.
struct PathLook {
  /// What a failure names; "stat <path>" when not given.
  std::optional<FailureName> as;
  /// A file where a folder of the path should be reads as nothing there,
  /// for a caller that makes the folders next and reports it then; true
  /// makes it the system's failure (POSIX's ENOTDIR) for a caller that makes
  /// none. Windows cannot tell it from a missing folder.
  bool fileInTheWayFails = false;
};
Result<PathKind> PathKindOf(std::string_view path, const PathLook& look = {});

/// Whether a written file may take the place of what `path` names: true for
/// a regular file, false for nothing at all. Anything else fails with
/// "cannot write <shown>: not a regular file", since the file would take the
/// place of a folder, a device or a link (the link itself, not its target).
/// When the system cannot tell, the failure is PathKindOf's.
Result<bool> ReplaceableFileAt(std::string_view path, std::string_view shown,
                               const PathLook& look = {});

/// The names (not paths) in a folder, without "." and "..".
Result<std::vector<std::string>> ListDirectory(std::string_view path);

/// The system's temporary folder (TMPDIR or /tmp; on Windows GetTempPathW,
/// which honours TMP and TEMP), without a trailing separator.
std::string TempDirectory();

/// The full path of the running executable.
Result<std::string> ExecutablePath();

}  // namespace kd::base
