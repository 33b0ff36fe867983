// input_watch.h - whether the files a conversion reads stayed as they were
// until its end (see base::StampWatch).
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "base/stamp_watch.h"

namespace kd::kdffmpeg {

class InputWatch {
 public:
  /// Notes the identity, size and modification time of each file (host
  /// paths) there is; one that cannot be had is left to its reader to report.
  static InputWatch Start(const std::vector<std::string>& hostPaths);

  /// Fails with "the recording changed while it was converted" when any of
  /// them is no longer the same file, of the same size, unmodified.
  base::Error Check() const { return stamps_.check(); }

 private:
  base::StampWatch stamps_;
};

}  // namespace kd::kdffmpeg
