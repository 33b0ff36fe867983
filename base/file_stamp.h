// file_stamp.h - what tells one file from another and whether it changed.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace kd::base {

/// The file itself (device and inode; on Windows volume serial and file
/// index), its size and its last modification, in the system's units.
struct FileStamp {
  uint64_t device = 0;
  uint64_t index = 0;
  uint64_t size = 0;
  int64_t modified = 0;

  bool sameFile(const FileStamp& other) const {
    return device == other.device && index == other.index;
  }
  bool operator==(const FileStamp&) const = default;
};

#ifdef _WIN32
inline FileStamp StampOfInformation(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileStamp{
      .device = info.dwVolumeSerialNumber,
      .index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
      .size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
      .modified = static_cast<int64_t>((uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                       info.ftLastWriteTime.dwLowDateTime)};
}
#else
inline FileStamp StampOfStatus(const struct stat& info) {
  return FileStamp{
      .device = static_cast<uint64_t>(info.st_dev),
      .index = static_cast<uint64_t>(info.st_ino),
      .size = static_cast<uint64_t>(info.st_size),
      .modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}
#endif

}  // namespace kd::base
