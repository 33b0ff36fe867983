// host_path.h - the caller's paths as paths this process can open.
//
// Natively the caller's path is already one. The Wine-hosted build is
// called by Windows programs with Windows paths in UTF-8 ("C:\...", "Z:\..."),
// which Wine maps onto the Unix file system.
#pragma once

#include <string>

#include "base/error.h"

namespace kd::kdffmpeg {

/// The path to open for `path`; the failure text names `path`.
base::Result<std::string> HostPath(const std::string& path);

}  // namespace kd::kdffmpeg
