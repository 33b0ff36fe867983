// host_files_posix.cpp - the library's file operations on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "kdffmpeg/host_files.h"

namespace kd::kdffmpeg {

base::Result<FilePtr> OpenForReading(const std::string& path) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return base::Error::Fail(std::strerror(errno));
  return file;
}

base::Error SeekTo(std::FILE* file, uint64_t offset) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return base::Error::Fail(std::strerror(EINVAL));
  if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0)
    return base::Error::Fail(std::strerror(errno));
  return {};
}

base::Result<PositionedFile> PositionedFile::Open(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return base::Error::Fail(std::strerror(errno));
  PositionedFile file(fd, 0);
  struct stat status {};
  if (fstat(fd, &status) != 0) return base::Error::Fail(std::strerror(errno));
  file.size_ = static_cast<uint64_t>(status.st_size);
  return file;
}

PositionedFile::~PositionedFile() {
  if (handle_ != kNoHandle) close(static_cast<int>(handle_));
}

base::Result<size_t> PositionedFile::ReadAt(uint64_t offset, uint8_t* data, size_t size) const {
  size_t done = 0;
  while (done < size && offset + done <= static_cast<uint64_t>(INT64_MAX)) {
    const ssize_t got = pread(static_cast<int>(handle_), data + done, size - done,
                              static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return base::Error::Fail(std::strerror(errno));
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

base::Result<bool> CreateNewFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    return base::Error::Fail(std::strerror(errno));
  }
  close(fd);
  return true;
}

base::Error RenameOver(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return base::Error::Fail(std::strerror(errno));
  return {};
}

void RemoveFile(const std::string& path) { std::remove(path.c_str()); }

base::Result<bool> IsSpecialFile(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return false;
    return base::Error::Fail(std::strerror(errno));
  }
  return !S_ISREG(status.st_mode);
}

base::Result<std::vector<std::string>> ListFolder(const std::string& path) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return base::Error::Fail(std::strerror(errno));
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

base::Result<FileStamp> StampOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return base::Error::Fail(std::strerror(errno));
  return base::StampOfStatus(status);
}

namespace {

int OpenToLock(const std::string& path) {
  return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

int Flock(int fd, int operation) {
  int result = 0;
  do {
    result = flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

// Whether the path still names the held file: a sweeper may have removed
// it before the lock was had.
bool StillThere(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

base::Result<FileLock> FileLock::Hold(const std::string& path) {
  const int fd = OpenToLock(path);
  if (fd < 0) return base::Error::Fail(std::strerror(errno));
  FileLock lock(fd, path);
  if (Flock(fd, LOCK_EX) != 0) return base::Error::Fail(std::strerror(errno));
  if (!StillThere(fd, path)) return base::Error::Fail(std::strerror(ENOENT));
  return lock;
}

std::optional<FileLock> FileLock::TryTake(const std::string& path) {
  const int fd = OpenToLock(path);
  if (fd < 0) return std::nullopt;
  FileLock lock(fd, path);
  if (Flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillThere(fd, path)) return std::nullopt;
  return lock;
}

void FileLock::RemoveHeld() {
  if (handle_ == kNoHandle) return;
  unlink(path_.c_str());
  Release();
}

void FileLock::BeforeRename() {}

void FileLock::Release() {
  if (handle_ != kNoHandle) close(static_cast<int>(std::exchange(handle_, kNoHandle)));
}

}  // namespace kd::kdffmpeg
