// file.h - an open file, owned.
//
// Names are UTF-8; on Windows they are opened through their UTF-16 form, so
// any name the file system allows works. Failures carry "<op> <path>: " and
// the system's own text. A File is move-only and closes itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/file_stamp.h"
#include "base/system_handle.h"

namespace kd::base {

enum class CreateMode {
  kTruncate,   ///< create or empty an existing file (permission bits 0666)
  kExclusive,  ///< create a new file only, never an existing one (0600)
};

class File {
 public:
  File() = default;
  File(File&& other) noexcept = default;
  File& operator=(File&& other) noexcept = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  /// Closes silently.
  ~File() = default;

  /// Opens an existing file for reading.
  static Result<File> Open(std::string_view path);
  /// Opens an existing regular file for reading, refusing anything else (a
  /// named pipe, a device, a folder) with "open <path>: not a regular file"
  /// or the system's own text, without ever waiting on it.
  static Result<File> OpenRegular(std::string_view path);
  /// Creates a file for writing.
  static Result<File> Create(std::string_view path, CreateMode mode);

  /// Reads up to `buffer.size()` bytes; 0 means the end of the file.
  Result<size_t> Read(std::span<uint8_t> buffer);
  /// Reads until `buffer` is full or the file ends; returns the count.
  Result<size_t> ReadFull(std::span<uint8_t> buffer);
  /// Reads up to `buffer.size()` bytes from `offset`; 0 at or past the end.
  /// Several threads may read at once. Where Read goes on afterwards is the
  /// system's (Windows moves the position, POSIX keeps it): Rewind first.
  Result<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) const;
  /// Where Read goes on from.
  Result<uint64_t> Position() const;
  /// Moves back to the first byte, for a second pass over the same file.
  Error Rewind();
  /// Writes all of `bytes`.
  Error Write(std::span<const uint8_t> bytes);
  /// The open file's stamp, as it is now.
  Result<FileStamp> Stamp() const;
  /// Closes the file; safe to call twice.
  Error Close();

  bool isOpen() const { return handle_.isOpen(); }
  const std::string& path() const { return path_; }

 private:
  File(intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  SystemHandle handle_;
  std::string path_;  // for error texts
};

/// The stamp of the file that `path` names, following links.
Result<FileStamp> StampOf(std::string_view path);

}  // namespace kd::base
