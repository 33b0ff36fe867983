// filesystem_posix.cpp - folders and places on POSIX systems.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "base/environment.h"
#include "base/filesystem.h"
#include "base/os_error.h"

namespace kd::base {

namespace {

// Lets unique_ptr close the DIR stream on every return from ListDirectory.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

}  // namespace

Error MakeDirectory(std::string_view path, bool* alreadyExists) {
  const std::string name(path);
  *alreadyExists = false;
  // alreadyExists was set to false first, so it is true only for EEXIST. EEXIST is also what a
  // file holding the name gives, which is why callers check IsDirectory afterwards.
  if (::mkdir(name.c_str(), 0755) == 0) return {};
  const int code = errno;
  *alreadyExists = code == EEXIST;
  return PathError("mkdir", path, code);
}

bool IsDirectory(std::string_view path) {
  struct stat info {};
  // stat follows links, so a link to a folder counts as a folder.
  return ::stat(std::string(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Error RemoveFile(std::string_view path) {
  if (::unlink(std::string(path).c_str()) != 0) return PathError("remove", path, errno);
  return {};
}

Error RemoveEmptyDirectory(std::string_view path) {
  if (::rmdir(std::string(path).c_str()) != 0) return PathError("remove", path, errno);
  return {};
}

Result<std::vector<std::string>> ListDirectory(std::string_view path) {
  DirHandle dir(::opendir(std::string(path).c_str()));
  if (!dir) return PathError("open", path, errno);
  std::vector<std::string> names;
  // readdir returns null after the last entry; names come in the system's order, unsorted.
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

Result<EntryKind> EntryKindOf(std::string_view path) {
  struct stat info {};
  // lstat looks at a link itself, so a symbolic link to a folder reads as kFile and is unlinked.
  // Its failures say "remove", because RemoveTree is the caller.
  if (::lstat(std::string(path).c_str(), &info) != 0) return PathError("remove", path, errno);
  return S_ISDIR(info.st_mode) ? EntryKind::kFolder : EntryKind::kFile;
}

Result<PathKind> PathKindOf(std::string_view path, const PathLook& look) {
  struct stat info {};
  if (::lstat(std::string(path).c_str(), &info) != 0) {
    // ENOTDIR means a file stands where a folder of the path should be; it reads as kMissing
    // unless the PathLook asks for the failure.
    if (errno == ENOENT || (errno == ENOTDIR && !look.fileInTheWayFails)) return PathKind::kMissing;
    return PathError(look.as.value_or(FailureName{"stat", path}), errno);
  }
  return S_ISREG(info.st_mode) ? PathKind::kRegular : PathKind::kOther;
}

std::string TempDirectory() {
  std::optional<std::string> dir = GetEnv("TMPDIR");
  // An unset or empty TMPDIR gives "/tmp". Trailing slashes are dropped, but a lone "/" stays.
  if (!dir || dir->empty()) return "/tmp";
  while (dir->size() > 1 && dir->back() == '/') dir->pop_back();
  return *dir;
}

Result<std::string> ExecutablePath() {
  std::string buffer(4096, '\0');
  // readlink adds no terminating zero; its returned length trims the buffer down to the path.
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length < 0) return PathError("readlink", "/proc/self/exe", errno);
  buffer.resize(static_cast<size_t>(length));
  return buffer;
}

}  // namespace kd::base
