// host_files.h - the file operations the library has of its own.
//
// FFmpeg writes the MP4; the library itself reads the video and the raw
// audio and manages the temporary output. Paths are UTF-8 on every
// system; failures carry the system's own text.
//
// The library links the program's file code itself (base's kd_base_files,
// built position-independent for it: the entry lock, names, stamps, handle
// owners and UTF-16 names); here is only what the program has no use for.
// Its texts are the system's alone, without base's "<op> <path>: " frame,
// since the library's callers name the file as they know it; ReadAt here
// fills the whole request where base's reads once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/error.h"
#include "base/os_error.h"
#include "base/system_handle.h"

namespace kd::kdffmpeg {

/// How the library words the system's texts where base words them for it:
/// as the C++ library does on Windows, without the closing period.
inline constexpr base::SystemTextForm kSystemTextForm{.dropFinalPeriod = true};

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

  /// The file's size when it was opened.
  uint64_t Size() const { return size_; }
  /// Reads up to `size` bytes at `offset` into `data`: fewer only where the
  /// file ends, none at or past its end.
  base::Result<size_t> ReadAt(uint64_t offset, uint8_t* data, size_t size) const;

 private:
  PositionedFile(base::SystemHandle handle, uint64_t size)
      : handle_(std::move(handle)), size_(size) {}

  base::SystemHandle handle_;
  uint64_t size_;
};

/// Creates an empty file at `path` unless something has that name: true
/// when created, false when the name is taken.
base::Result<bool> CreateNewFile(const std::string& path);

/// Moves `from` over `to` in one step, replacing a file that is there.
base::Error RenameOver(const std::string& from, const std::string& to);

}  // namespace kd::kdffmpeg
