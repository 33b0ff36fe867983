// filesystem.cpp - the parts shared by both systems.
#include "base/filesystem.h"

#include "base/fresh_name.h"
#include "base/path.h"

namespace kd::base {

namespace {

// How many random names CreateUniqueDirectory tries before it fails with "no unused name found".
constexpr int kUniqueNameAttempts = 100;
// The length of the random part put after the prefix.
constexpr size_t kUniqueNameLength = 12;

}  // namespace

Error CreateDirectories(std::string_view path) {
  // Trailing separators are dropped down to one character, so "a/b/" and "a/b" are handled alike
  // and "/" stays as it is.
  std::string trimmed(path);
  while (trimmed.size() > 1 && IsPathSeparator(trimmed.back())) trimmed.pop_back();
  if (trimmed.empty() || trimmed == "." || IsDirectory(trimmed)) return {};
  const std::string parent = DirName(trimmed);
  // The walk up stops where DirName gives back the path unchanged, so a root ends the recursion.
  if (parent != trimmed) {
    // Parents are made first, outermost first: for "r/a/b", "r/a" is made before "r/a/b".
    if (auto err = CreateDirectories(parent)) return err;
  }
  bool exists = false;
  Error err = MakeDirectory(trimmed, &exists);
  // A parallel creator may have won the race; anything else that holds the
  // name is still a failure.
  if (err && exists && IsDirectory(trimmed)) return {};
  return err;
}

Result<std::string> CreateUniqueDirectory(std::string_view parent, std::string_view prefix) {
  const std::string before = JoinPath(parent, prefix);
  Result<std::optional<std::string>> made =
      MakeUnderFreshName({.before = before, .randomLength = kUniqueNameLength}, kUniqueNameAttempts,
                         [](const std::string& path) -> Result<bool> {
                           // The result is true when the folder was made, false when the name was
                           // taken (so another name is tried), and an error for any other failure.
                           bool exists = false;
                           Error err = MakeDirectory(path, &exists);
                           if (err && !exists) return err;
                           return !err;
                         });
  if (!made) return made.error();
  // An empty optional means every attempt met a name that was already taken.
  if (*made) return **made;
  return Error::Fail("mkdir " + JoinPath(parent, std::string(prefix) + "*") +
                     ": no unused name found");
}

Result<bool> ReplaceableFileAt(std::string_view path, std::string_view shown,
                               const PathLook& look) {
  Result<PathKind> kind = PathKindOf(path, look);
  if (!kind) return kind.error();
  // A kOther would put the written file in place of a folder, a device or a link, so it fails
  // under the name the caller shows.
  if (*kind == PathKind::kOther) {
    return Error::Fail("cannot write " + std::string(shown) + ": not a regular file");
  }
  return *kind == PathKind::kRegular;
}

Error RemoveTree(std::string_view path) {
  // The kind is that of a link itself, so a link to a folder is removed, never entered.
  Result<EntryKind> kind = EntryKindOf(path);
  if (!kind) return kind.error();
  if (*kind == EntryKind::kFile) return RemoveFile(path);
  if (*kind == EntryKind::kFolderLink) return RemoveEmptyDirectory(path);
  Result<std::vector<std::string>> names = ListDirectory(path);
  if (!names) return names.error();
  // Everything removable goes; the first failure is reported.
  Error first;
  for (const std::string& name : *names) {
    Error err = RemoveTree(JoinPath(path, name));
    if (err && !first) first = std::move(err);
  }
  if (first) return first;
  // The folder itself goes last, and only when every entry in it has gone.
  return RemoveEmptyDirectory(path);
}

}  // namespace kd::base
