// host_files.h - the few file operations the library does itself.
//
// FFmpeg opens the video and writes the MP4; the library itself reads the
// raw audio and manages the temporary output. Paths are UTF-8 on every
// system; failures carry the system's own text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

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

/// Creates an empty file at `path` unless something has that name: true
/// when created, false when the name is taken.
base::Result<bool> CreateNewFile(const std::string& path);

/// Moves `from` over `to` in one step, replacing a file that is there.
base::Error RenameOver(const std::string& from, const std::string& to);

/// Removes the file if it is there.
void RemoveFile(const std::string& path);

}  // namespace kd::kdffmpeg
