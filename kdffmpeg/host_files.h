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
#include <string>
#include <utility>

#include "base/error.h"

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

}  // namespace kd::kdffmpeg
