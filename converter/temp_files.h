// temp_files.h - the per-call temporary folder and the files in it.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/file.h"

namespace kd::converter {

/// A new folder "<prefix><random>" in the system's temporary folder, removed
/// with everything in it when this goes out of scope, unless released.
/// Removal failures are ignored: they never change a conversion's result.
class TempFolder {
 public:
  static base::Result<TempFolder> Create(std::string_view prefix);

  TempFolder(TempFolder&& other) noexcept;
  TempFolder& operator=(TempFolder&&) = delete;
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::string& path() const { return path_; }
  /// Leaves the folder in place; the caller removes it.
  std::string release();

 private:
  explicit TempFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;  // empty once released
};

struct TempFile {
  base::File file;
  std::string path;
};

/// A new file in `folder`, named by `pattern` with its last "*" replaced by a
/// random string, created exclusively and opened for writing.
base::Result<TempFile> tempFile(std::string_view folder, std::string_view pattern);

}  // namespace kd::converter
