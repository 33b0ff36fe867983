// temp_output.h - an MP4 written beside its final name and moved there last.
//
// The muxer writes into a fresh file in the output's folder; only Commit()
// puts it at the output path, in one rename. Until then the output path is
// untouched, and a TempOutput dropped without Commit() removes its file.
#pragma once

#include <string>

#include "base/error.h"

namespace kd::kdffmpeg {

class TempOutput {
 public:
  /// Creates the temporary file beside `hostPath`; messages name `shownPath`.
  static base::Result<TempOutput> Create(const std::string& hostPath, const std::string& shownPath);

  TempOutput(TempOutput&& other) noexcept;
  TempOutput& operator=(TempOutput&&) = delete;
  TempOutput(const TempOutput&) = delete;
  ~TempOutput();

  /// The temporary file to write.
  const std::string& Path() const { return tempPath_; }

  /// Moves the written file over the output path.
  base::Error Commit();

 private:
  TempOutput(std::string tempPath, std::string finalPath, std::string shownPath);

  std::string tempPath_;  // empty once committed or moved from
  std::string finalPath_;
  std::string shownPath_;
};

}  // namespace kd::kdffmpeg
