// input_watch.h - whether the files a conversion reads stayed as they were
// until its end: a recording cut or rewritten while it is read would give
// an MP4 of less than the whole, or of parts of two recordings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "kdffmpeg/host_files.h"

namespace kd::kdffmpeg {

class InputWatch {
 public:
  /// Notes the identity, size and modification time of each file (host
  /// paths) there is; one that cannot be had is left to its reader to report.
  static InputWatch Start(const std::vector<std::string>& hostPaths);

  /// Fails with "the recording changed while it was converted" when any of
  /// them is no longer the same file, of the same size, unmodified.
  base::Error Check() const;

 private:
  struct Watched {
    std::string path;
    FileStamp stamp;
  };
  std::vector<Watched> files_;
};

}  // namespace kd::kdffmpeg
