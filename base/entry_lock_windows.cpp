// entry_lock_windows.cpp - entry locks as open handles that refuse delete
// sharing: while one is open, nobody can open the entry for deletion. A
// sweeper's handle may delete and refuses delete sharing too, so that
// neither a holder nor another sweeper can open the entry meanwhile.
#include <windows.h>

#include "base/entry_lock.h"
#include "base/filesystem.h"
#include "base/os_error.h"
#include "base/path.h"
#include "base/utf.h"

namespace kd::base {

namespace {

// A sweeper holds an entry only while it removes it.
constexpr DWORD kSweepWaitMs = 10;
constexpr int kSweepWaitRounds = 3000;

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

constexpr DWORD kEntryFlags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

}  // namespace

Result<EntryLock> EntryLock::Hold(std::string_view path, const std::optional<FailureName>& as) {
  const std::wstring wide = Utf8ToWide(path);
  for (int round = 0;; ++round) {
    const HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, kEntryFlags, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      return EntryLock(reinterpret_cast<intptr_t>(handle), std::string(path));
    }
    const DWORD code = GetLastError();
    if (code != ERROR_SHARING_VIOLATION || round == kSweepWaitRounds) {
      return PathError(as.value_or(FailureName{"lock", path}), code);
    }
    Sleep(kSweepWaitMs);
  }
}

Result<std::optional<EntryLock>> EntryLock::TryTake(std::string_view path) {
  // Listed first: a handle that may delete keeps the folder from being
  // listed. A folder nobody holds gains nothing meanwhile.
  Result<std::vector<std::string>> found = ListDirectory(path);
  const HANDLE handle =
      CreateFileW(Utf8ToWide(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, kEntryFlags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_FILE_NOT_FOUND ||
        code == ERROR_PATH_NOT_FOUND || code == ERROR_ACCESS_DENIED) {
      return std::optional<EntryLock>();
    }
    return PathError("lock", path, code);
  }
  EntryLock lock(reinterpret_cast<intptr_t>(handle), std::string(path));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return std::optional<EntryLock>();
  }
  if (found) lock.found_ = std::move(*found);
  return std::optional<EntryLock>(std::move(lock));
}

Error EntryLock::removeHeld() {
  // The contents by name, the entry itself through a sweeper's handle, which
  // may delete, so that nobody else can take it meanwhile; the holder's own
  // handle may not and gives the lock up first.
  BY_HANDLE_FILE_INFORMATION info{};
  const bool folder = GetFileInformationByHandle(AsHandle(handle_.Get()), &info) &&
                      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  Error first;
  if (folder) {
    std::vector<std::string> names = std::move(found_);
    if (names.empty()) {
      Result<std::vector<std::string>> listed = ListDirectory(path_);
      if (listed) names = std::move(*listed);
    }
    for (const std::string& name : names) {
      Error err = RemoveTree(JoinPath(path_, name));
      if (err && !first) first = std::move(err);
    }
  }
  if (first) {
    release();
    return first;
  }
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  const bool removed = SetFileInformationByHandle(AsHandle(handle_.Get()), FileDispositionInfo,
                                                  &disposition, sizeof disposition);
  release();
  if (removed) return {};
  return folder ? RemoveEmptyDirectory(path_) : RemoveFile(path_);
}

void EntryLock::releaseBeforeRename() { release(); }

}  // namespace kd::base
