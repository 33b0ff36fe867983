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
#include <utility>
#include <vector>

#include "base/error.h"

namespace kd::base {

class EntryLock {
 public:
  EntryLock() = default;
  EntryLock(EntryLock&& other) noexcept
      : handle_(std::exchange(other.handle_, kNone)),
        path_(std::move(other.path_)),
        found_(std::move(other.found_)) {}
  EntryLock& operator=(EntryLock&& other) noexcept;
  EntryLock(const EntryLock&) = delete;
  EntryLock& operator=(const EntryLock&) = delete;
  ~EntryLock() { release(); }

  /// Locks the file or folder at `path` that the caller has just made,
  /// waiting while a sweeper holds it. Fails when the entry is no longer
  /// there (a sweeper took it for stale first): the caller makes another.
  static Result<EntryLock> Hold(std::string_view path);
  /// For a sweeper: the lock on `path` when no one holds it, nullopt when
  /// someone does or the name is not a plain file or folder.
  static Result<std::optional<EntryLock>> TryTake(std::string_view path);

  /// Removes the entry, with everything in it, while still holding it; the
  /// lock is gone afterwards. Failures are the caller's to ignore.
  Error removeHeld();
  /// Gives the lock up, leaving the entry.
  void release();
  bool held() const { return handle_ != kNone; }

 private:
  static constexpr intptr_t kNone = -1;  // both an invalid fd and INVALID_HANDLE_VALUE
  EntryLock(intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  intptr_t handle_ = kNone;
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
