// temp_files.cpp - temporary folders and files.
#include "converter/temp_files.h"

#include <utility>

#include "base/filesystem.h"
#include "base/fresh_name.h"
#include "base/path.h"

namespace kd::converter {

namespace {
constexpr size_t kRandomLength = 10;
constexpr int kNameAttempts = 100;
constexpr int kFolderAttempts = 8;
}  // namespace

// A kind missing from kTempFolderKinds leaves the prefix empty. A failure to create the directory
// returns at once. Only a failure to lock it is retried, with a fresh folder each time. After
// kFolderAttempts lock failures, the last lock error is returned.
base::Result<TempFolder> TempFolder::Create(TempFolderKind kind) {
  std::string_view prefix;
  for (const TempFolderKindPrefix& entry : kTempFolderKinds) {
    if (entry.kind == kind) prefix = entry.prefix;
  }
  base::Error last;
  for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
    base::Result<std::string> path = base::CreateUniqueDirectory(base::TempDirectory(), prefix);
    if (!path) return path.error();
    // Another conversion's sweep may take the new folder for stale before it
    // is locked; then it is gone, and a new one is made.
    base::Result<base::EntryLock> lock = base::EntryLock::Hold(*path);
    if (lock) return TempFolder(std::move(*path), std::move(*lock));
    (void)base::RemoveTree(*path);
    last = lock.error();
  }
  return last;
}

// The moved-from object's destructor still calls remove(), which does nothing unless its lock_ is
// still held.
TempFolder::TempFolder(TempFolder&& other) noexcept
    : path_(std::move(other.path_)), lock_(std::move(other.lock_)) {}

TempFolder::~TempFolder() { remove(); }

void TempFolder::remove() {
  if (lock_.held()) (void)lock_.removeHeld();
}

// A name must start with a known prefix and be strictly longer than it. So "kdconverter-bv-" alone
// is kept, and so is a plain file such as "kdconverter-td-file". RemoveStaleEntries then decides,
// among the names that pass, which ones go.
void removeStaleTempFolders() {
  const std::string temp = base::TempDirectory();
  base::RemoveStaleEntries(temp, [&temp](std::string_view name) {
    for (const TempFolderKindPrefix& entry : kTempFolderKinds) {
      if (name.size() > entry.prefix.size() && name.starts_with(entry.prefix)) {
        // Only folders: the conversions make nothing else there.
        return base::IsDirectory(base::JoinPath(temp, name));
      }
    }
    return false;
  });
}

base::Result<TempFile> tempFile(std::string_view folder, std::string_view pattern) {
  // The pattern is split at its last '*'. For example, "video-*" gives before "video-" and after
  // "". A pattern with no '*' is used whole as before, so the random part goes at the end.
  const size_t star = pattern.rfind('*');
  const std::string_view before =
      pattern.substr(0, star == std::string_view::npos ? pattern.size() : star);
  const std::string_view after =
      star == std::string_view::npos ? std::string_view() : pattern.substr(star + 1);
  const std::string start = base::JoinPath(folder, before);
  base::File created;
  base::Error last;
  base::Result<std::optional<std::string>> path = base::MakeUnderFreshName(
      {.before = start, .after = after, .randomLength = kRandomLength}, kNameAttempts,
      [&](const std::string& candidate) -> base::Result<bool> {
        // The kExclusive mode makes an existing name fail instead of being reused. On success the
        // open file is kept in created.
        base::Result<base::File> file = base::File::Create(candidate, base::CreateMode::kExclusive);
        if (file) {
          created = std::move(*file);
          return true;
        }
        // Only a name already taken is worth another try.
        if (!base::File::Open(candidate).ok()) return file.error();
        last = file.error();
        return false;
      });
  if (!path) return path.error();
  // A nullopt means all kNameAttempts names were taken. In that case the last create error is
  // returned.
  if (!*path) return last;
  return TempFile{std::move(created), std::move(**path)};
}

}  // namespace kd::converter
