// host_files_posix.cpp - the library's file operations on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "kdffmpeg/host_files.h"

namespace kd::kdffmpeg {

// fopen leaves its reason in errno when it returns null, and strerror turns that into the system's
// own text, with no path added.
base::Result<FilePtr> OpenForReading(const std::string& path) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return base::Error::Fail(std::strerror(errno));
  return file;
}

base::Error SeekTo(std::FILE* file, uint64_t offset) {
  // off_t is signed, so an offset above INT64_MAX would turn negative in the cast below; it is
  // refused first with EINVAL's text.
  if (offset > static_cast<uint64_t>(INT64_MAX)) return base::Error::Fail(std::strerror(EINVAL));
  if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0)
    return base::Error::Fail(std::strerror(errno));
  return {};
}

base::Result<PositionedFile> PositionedFile::Open(const std::string& path) {
  // O_CLOEXEC keeps the descriptor from passing into programs this process starts with exec.
  base::SystemHandle fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.isOpen()) return base::Error::Fail(std::strerror(errno));
  struct stat status {};
  // The size is taken once, here, so Size() does not see the file grow or shrink later.
  if (fstat(static_cast<int>(fd.Get()), &status) != 0) {
    return base::Error::Fail(std::strerror(errno));
  }
  return PositionedFile(std::move(fd), static_cast<uint64_t>(status.st_size));
}

base::Result<size_t> PositionedFile::ReadAt(uint64_t offset, uint8_t* data, size_t size) const {
  size_t done = 0;
  // pread may return fewer bytes than asked, so each pass asks only for what is still missing. For
  // example, with a 16-byte file, offset 12 and size 100, the first pass gets 4 bytes and the
  // second gets 0, which ends the loop with 4. The loop also stops before an offset that a signed
  // off_t cannot hold.
  while (done < size && offset + done <= static_cast<uint64_t>(INT64_MAX)) {
    const ssize_t got = pread(static_cast<int>(handle_.Get()), data + done, size - done,
                              static_cast<off_t>(offset + done));
    // A read cut short by a signal before it read anything is tried again instead of failing.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return base::Error::Fail(std::strerror(errno));
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

base::Result<bool> CreateNewFile(const std::string& path) {
  // O_CREAT with O_EXCL checks the name and creates the file in one step, so two callers racing
  // for one name cannot both get true.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    // EEXIST is the only failure that becomes the false result.
    if (errno == EEXIST) return false;
    return base::Error::Fail(std::strerror(errno));
  }
  close(fd);
  return true;
}

base::Error RenameOver(const std::string& from, const std::string& to) {
  // std::rename on POSIX replaces an existing `to` in one step.
  if (std::rename(from.c_str(), to.c_str()) != 0) return base::Error::Fail(std::strerror(errno));
  return {};
}

}  // namespace kd::kdffmpeg
