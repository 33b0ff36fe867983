// temp_files.h - the per-call temporary folder and the files in it.
#pragma once

#include <string>
#include <string_view>

#include "base/entry_lock.h"
#include "base/error.h"
#include "base/file.h"

namespace kd::converter {

/// The temporary folders, one kind for each way of converting. The sweep
/// reads the same table, so a folder of any kind that a killed conversion
/// left behind goes.
enum class TempFolderKind { kBv, kXmeye, kTdvr };
struct TempFolderKindPrefix {
  TempFolderKind kind;
  std::string_view prefix;
};
inline constexpr TempFolderKindPrefix kTempFolderKinds[] = {
    {TempFolderKind::kBv, "kdconverter-bv-"},
    {TempFolderKind::kXmeye, "kdconverter-xm-"},
    {TempFolderKind::kTdvr, "kdconverter-td-"},
};

/// A new folder "<prefix of its kind><random>" in the system's temporary
/// folder, held locked while it exists (see base::EntryLock) and removed
/// with everything in it when this goes out of scope. Removal failures are
/// ignored: they never change a conversion's result.
class TempFolder {
 public:
  static base::Result<TempFolder> Create(TempFolderKind kind);

  TempFolder(TempFolder&& other) noexcept;
  TempFolder& operator=(TempFolder&&) = delete;
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::string& path() const { return path_; }
  /// Removes the folder now, with whatever is still in it.
  void remove();

 private:
  TempFolder(std::string path, base::EntryLock lock)
      : path_(std::move(path)), lock_(std::move(lock)) {}
  std::string path_;
  base::EntryLock lock_;  // not held once removed
};

/// Removes the temporary folders that conversions killed before their end
/// left behind: those of this program that no live process holds.
void removeStaleTempFolders();

struct TempFile {
  base::File file;
  std::string path;
};

/// A new file in `folder`, named by `pattern` with its last "*" replaced by a
/// random string, created exclusively and opened for writing.
base::Result<TempFile> tempFile(std::string_view folder, std::string_view pattern);

}  // namespace kd::converter
