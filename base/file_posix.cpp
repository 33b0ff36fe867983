// file_posix.cpp - File over POSIX descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file.h"
#include "base/os_error.h"

namespace kd::base {

// Open: O_CLOEXEC keeps the descriptor out of any program started with exec, and the name is
// stored in the File so that later failures can say which path they concern.
Result<File> File::Open(std::string_view path) {
  const std::string name(path);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return PathError("open", path, errno);
  return File(fd, name);
}

Result<File> File::OpenRegular(std::string_view path) {
  const std::string name(path);
  // Without O_NONBLOCK, opening a named pipe waits for a writer.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return PathError("open", path, errno);
  // The descriptor is wrapped here, before the checks below, so every early return closes it
  // through the File's destructor.
  File file(fd, name);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return PathError("stat", path, errno);
  // The type is checked on the descriptor just opened, not by name again, so what is tested is
  // exactly what will be read; a folder, device or pipe is refused.
  if (!S_ISREG(info.st_mode)) return Error::Fail("open " + name + ": not a regular file");
  // O_NONBLOCK is cleared again, so the returned descriptor reads as one from Open does.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return PathError("open", path, errno);
  }
  return file;
}

Result<File> File::Create(std::string_view path, CreateMode mode) {
  const std::string name(path);
  const int flags = mode == CreateMode::kExclusive ? O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC
                                                   : O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  const int fd = ::open(name.c_str(), flags, mode == CreateMode::kExclusive ? 0600 : 0666);
  if (fd < 0) return PathError("open", path, errno);
  return File(fd, name);
}

Result<size_t> File::Read(std::span<uint8_t> buffer) {
  // A read interrupted by a signal (EINTR) is tried again; any other failure comes back with "read
  // <path>: ".
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_.Get()), buffer.data(), buffer.size());
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) return PathError("read", path_, errno);
  }
}

Result<size_t> File::ReadAt(uint64_t offset, std::span<uint8_t> buffer) const {
  for (;;) {
    // pread takes its own offset and leaves the shared position alone, which is what lets several
    // threads read at once; an offset at or past the end gives 0.
    const ssize_t got = ::pread(static_cast<int>(handle_.Get()), buffer.data(), buffer.size(),
                                static_cast<off_t>(offset));
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) return PathError("read", path_, errno);
  }
}

Result<uint64_t> File::Position() const {
  const off_t at = ::lseek(static_cast<int>(handle_.Get()), 0, SEEK_CUR);
  if (at < 0) return PathError("seek", path_, errno);
  return static_cast<uint64_t>(at);
}

Error File::Rewind() {
  if (::lseek(static_cast<int>(handle_.Get()), 0, SEEK_SET) < 0)
    return PathError("seek", path_, errno);
  return {};
}

Error File::Write(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than asked. The loop drops what was written and writes the rest,
    // and retries on EINTR.
    const ssize_t put = ::write(static_cast<int>(handle_.Get()), bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return PathError("write", path_, errno);
    }
    bytes = bytes.subspan(static_cast<size_t>(put));
  }
  return {};
}

Result<FileStamp> StampOf(std::string_view path) {
  struct stat info {};
  // stat follows links, so the stamp is the target's; a missing path fails with "stat <path>: ".
  if (::stat(std::string(path).c_str(), &info) != 0) return PathError("stat", path, errno);
  return StampOfStatus(info);
}

Result<FileStamp> File::Stamp() const {
  struct stat info {};
  // fstat asks the open descriptor, so the stamp is the file this File holds, whatever its name
  // now names.
  if (::fstat(static_cast<int>(handle_.Get()), &info) != 0) return PathError("stat", path_, errno);
  return StampOfStatus(info);
}

}  // namespace kd::base
