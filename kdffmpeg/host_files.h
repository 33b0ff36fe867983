// host_files.h - the few file operations the library does itself.
//
// FFmpeg writes the MP4; the library itself reads the video and the raw
// audio and manages the temporary output. Paths are UTF-8 on every
// system; failures carry the system's own text.
//
// Not base's File: the library links no part of kd_base (a static archive
// built for the program, not position-independent) and ships on its own as
// ffmpeg.so / ffmpeg.dll, sharing only header-only pieces with the program.
// Its texts are the system's alone, without base's "<op> <path>: " frame,
// and ReadAt here fills the whole request where base's reads once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/file_stamp.h"

namespace kd::kdffmpeg {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

/// Opens an existing file for binary reading.
base::Result<FilePtr> OpenForReading(const std::string& path);

/// Moves the file's position to `offset` bytes from its start, which may lie
/// past its end (reading there gives nothing).
base::Error SeekTo(std::FILE* file, uint64_t offset);

/// An existing file read at given offsets, from several threads at once.
class PositionedFile {
 public:
  /// Opens the file at `path` for reading.
  static base::Result<PositionedFile> Open(const std::string& path);
  PositionedFile(PositionedFile&& other) noexcept
      : handle_(std::exchange(other.handle_, kNoHandle)), size_(other.size_) {}
  PositionedFile& operator=(PositionedFile&&) = delete;
  ~PositionedFile();

  /// The file's size when it was opened.
  uint64_t Size() const { return size_; }
  /// Reads up to `size` bytes at `offset` into `data`: fewer only where the
  /// file ends, none at or past its end.
  base::Result<size_t> ReadAt(uint64_t offset, uint8_t* data, size_t size) const;

 private:
  static constexpr intptr_t kNoHandle = -1;
  PositionedFile(intptr_t handle, uint64_t size) : handle_(handle), size_(size) {}

  intptr_t handle_;  // the system's descriptor or handle
  uint64_t size_;
};

/// Creates an empty file at `path` unless something has that name: true
/// when created, false when the name is taken.
base::Result<bool> CreateNewFile(const std::string& path);

/// Moves `from` over `to` in one step, replacing a file that is there.
base::Error RenameOver(const std::string& from, const std::string& to);

/// Removes the file if it is there.
void RemoveFile(const std::string& path);

/// Whether `path` names something that is not a regular file: a folder, a
/// device, a pipe or a link (the link itself, not its target).
base::Result<bool> IsSpecialFile(const std::string& path);

/// The names in a folder, without "." and "..".
base::Result<std::vector<std::string>> ListFolder(const std::string& path);

/// A file's identity, size and last change, for telling whether it changed.
using base::FileStamp;
/// The stamp of the file at `path`, following links.
base::Result<FileStamp> StampOf(const std::string& path);

/// Marks a temporary file as in use for as long as it is held: an flock on
/// POSIX, on Windows an open handle that refuses delete sharing. The system
/// drops it when the holder dies, so a file nobody holds was left behind.
class FileLock {
 public:
  FileLock(FileLock&& other) noexcept
      : handle_(std::exchange(other.handle_, kNoHandle)), path_(std::move(other.path_)) {}
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  ~FileLock() { Release(); }

  /// Locks the file that the caller has just created, waiting while a
  /// sweeper holds it; fails when the sweeper has removed it meanwhile.
  static base::Result<FileLock> Hold(const std::string& path);
  /// The lock when nobody holds the file, else nullopt.
  static std::optional<FileLock> TryTake(const std::string& path);

  /// Removes the held file and gives the lock up; nothing when not held.
  void RemoveHeld();
  /// Gives the lock up where it would keep the holder itself from renaming
  /// the file (Windows); elsewhere it stays until Release.
  void BeforeRename();
  void Release();
  bool Held() const { return handle_ != kNoHandle; }

 private:
  static constexpr intptr_t kNoHandle = -1;
  FileLock(intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  intptr_t handle_;
  std::string path_;
};

}  // namespace kd::kdffmpeg
