// entry_lock_posix.cpp - entry locks as flock on the entry itself.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/entry_lock.h"
#include "base/filesystem.h"
#include "base/os_error.h"

namespace kd::base {

namespace {

int OpenEntry(const std::string& path) {
  // Never through a link, never waiting on a pipe.
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

int Flock(int fd, int operation) {
  int result = 0;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

// Whether the path still names the entry that `fd` holds: a sweeper may
// have removed it before the lock was had.
bool StillThere(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

Result<EntryLock> EntryLock::Hold(std::string_view path, const std::optional<FailureName>& as) {
  const FailureName failure = as.value_or(FailureName{"lock", path});
  std::string name(path);
  const int fd = OpenEntry(name);
  if (fd < 0) return PathError(failure, errno);
  EntryLock lock(fd, std::move(name));
  if (Flock(fd, LOCK_EX) != 0) return PathError(failure, errno);
  if (!StillThere(fd, lock.path_)) return PathError(failure, ENOENT);
  return lock;
}

Result<std::optional<EntryLock>> EntryLock::TryTake(std::string_view path) {
  std::string name(path);
  const int fd = OpenEntry(name);
  if (fd < 0) {
    if (errno == ENOENT || errno == ELOOP) return std::optional<EntryLock>();
    return PathError("lock", path, errno);
  }
  EntryLock lock(fd, std::move(name));
  if (Flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return std::optional<EntryLock>();
    return PathError("lock", path, errno);
  }
  if (!StillThere(fd, lock.path_)) return std::optional<EntryLock>();
  return std::optional<EntryLock>(std::move(lock));
}

Error EntryLock::removeHeld() {
  Error err = RemoveTree(path_);
  release();
  return err;
}

// A descriptor's flock does not keep the entry from being renamed.
void EntryLock::releaseBeforeRename() {}

}  // namespace kd::base
