// entry_lock.h - tells a live process's temporary file or folder from one
// that a killed process left behind.
//
// The holder keeps the entry locked for as long as it uses it: on POSIX an
// flock on the entry itself, on Windows an open handle that refuses delete
// sharing. The system drops either when the holder closes it or dies, so an
// entry that nobody holds is stale and may go.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/os_error.h"
#include "base/system_handle.h"

namespace kd::base {

class EntryLock {
 public:
  EntryLock() = default;
  EntryLock(EntryLock&& other) noexcept = default;
  /// Gives up the lock held before, if any.
  EntryLock& operator=(EntryLock&& other) noexcept = default;
  EntryLock(const EntryLock&) = delete;
  EntryLock& operator=(const EntryLock&) = delete;
  ~EntryLock() = default;

  /// Locks the file or folder at `path` that the caller has just made,
  /// waiting while a sweeper holds it. Fails when the entry is no longer
  /// there (a sweeper took it for stale first): the caller makes another.
  /// The failure names `as`, else "lock <path>".
  static Result<EntryLock> Hold(std::string_view path,
                                const std::optional<FailureName>& as = std::nullopt);
  /// For a sweeper: the lock on `path` when no one holds it, nullopt when
  /// someone does or the name is not a plain file or folder.
  static Result<std::optional<EntryLock>> TryTake(std::string_view path);

  /// Removes the entry, with everything in it, while still holding it; the
  /// lock is gone afterwards. Failures are the caller's to ignore.
  Error removeHeld();
  /// Gives the lock up where the holder's own lock would keep it from
  /// renaming the entry (Windows: the holder's handle refuses delete
  /// sharing); elsewhere the lock stays until release.
  void releaseBeforeRename();
  /// Gives the lock up, leaving the entry.
  void release() { (void)handle_.Close(); }
  bool held() const { return handle_.isOpen(); }

 private:
  EntryLock(intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  SystemHandle handle_;
  std::string path_;
  // What a sweeper found in a folder just before taking it, where the taken
  // folder can no longer be listed (Windows); nothing comes in once taken.
  std::vector<std::string> found_;
};

/// Removes every entry of `folder` whose name `isOurs` accepts and that no
/// live process holds. Nothing is reported: what cannot go stays.
void RemoveStaleEntries(std::string_view folder,
                        const std::function<bool(std::string_view name)>& isOurs);

}  // namespace kd::base
