// host_files_posix.cpp - the library's file operations on POSIX systems.
#include <fcntl.h>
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

}  // namespace kd::kdffmpeg
