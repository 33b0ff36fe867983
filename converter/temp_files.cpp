// temp_files.cpp - temporary folders and files.
#include "converter/temp_files.h"

#include <utility>

#include "base/filesystem.h"
#include "base/path.h"
#include "base/random.h"

namespace kd::converter {

namespace {
constexpr size_t kRandomLength = 10;
constexpr int kNameAttempts = 100;
constexpr int kFolderAttempts = 8;
}  // namespace

base::Result<TempFolder> TempFolder::Create(std::string_view prefix) {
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

TempFolder::TempFolder(TempFolder&& other) noexcept
    : path_(std::move(other.path_)), lock_(std::move(other.lock_)) {}

TempFolder::~TempFolder() { remove(); }

void TempFolder::remove() {
  if (lock_.held()) (void)lock_.removeHeld();
}

void removeStaleTempFolders() {
  const std::string temp = base::TempDirectory();
  base::RemoveStaleEntries(temp, [&temp](std::string_view name) {
    for (std::string_view kind : {"bv-", "xm-", "td-"}) {
      if (name.size() > kTempFolderPrefix.size() + kind.size() &&
          name.substr(0, kTempFolderPrefix.size()) == kTempFolderPrefix &&
          name.substr(kTempFolderPrefix.size(), kind.size()) == kind) {
        // Only folders: the conversions make nothing else there.
        return base::IsDirectory(base::JoinPath(temp, name));
      }
    }
    return false;
  });
}

base::Result<TempFile> tempFile(std::string_view folder, std::string_view pattern) {
  const size_t star = pattern.rfind('*');
  const std::string_view before =
      pattern.substr(0, star == std::string_view::npos ? pattern.size() : star);
  const std::string_view after =
      star == std::string_view::npos ? std::string_view() : pattern.substr(star + 1);
  base::Error last;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    base::Result<std::string> token = base::RandomToken(kRandomLength);
    if (!token) return token.error();
    std::string path = base::JoinPath(folder, std::string(before) + *token + std::string(after));
    base::Result<base::File> file = base::File::Create(path, base::CreateMode::kExclusive);
    if (file) return TempFile{std::move(*file), std::move(path)};
    // Only a name already taken is worth another try.
    if (!base::File::Open(path).ok()) return file.error();
    last = file.error();
  }
  return last;
}

}  // namespace kd::converter
