// temp_output.h - an MP4 written beside its final name and moved there last.
//
// The muxer writes into a fresh file ".kd-<8 hex>.part" in the output's
// folder, short so that every valid output name leaves room for it; only
// Commit() puts it at the output path, in one rename. Until then the output
// path is untouched, and a TempOutput dropped without a successful Commit()
// removes its file. The file is held locked while it exists, so that one
// left by a killed conversion can be told from one being written: each new
// TempOutput first removes those of its folder that nobody holds.
#pragma once

#include <string>
#include <string_view>

#include "base/entry_lock.h"
#include "base/error.h"

namespace kd::kdffmpeg {

class TempOutput {
 public:
  /// Creates the temporary file beside `hostPath`; messages name `shownPath`.
  /// An output path that names a folder, a device or a link is refused.
  static base::Result<TempOutput> Create(const std::string& hostPath, const std::string& shownPath);

  TempOutput(TempOutput&& other) noexcept;
  TempOutput& operator=(TempOutput&&) = delete;
  TempOutput(const TempOutput&) = delete;
  ~TempOutput();

  /// The temporary file to write.
  const std::string& Path() const { return tempPath_; }

  /// Moves the written file over the output path. On failure the file stays
  /// temporary and goes with this TempOutput.
  base::Error Commit();

 private:
  TempOutput(std::string tempPath, base::EntryLock lock, std::string finalPath,
             std::string shownPath);

  std::string tempPath_;
  base::EntryLock lock_;
  std::string finalPath_;
  std::string shownPath_;
  bool committed_ = false;  // also set once moved from
};

/// Whether `name` is one of the temporary files that TempOutput makes.
bool IsTempOutputName(std::string_view name);

}  // namespace kd::kdffmpeg
