// host_path_posix.cpp - native paths need no mapping.
#include "kdffmpeg/host_path.h"

namespace kd::kdffmpeg {

base::Result<std::string> HostPath(const std::string& path) { return path; }

}  // namespace kd::kdffmpeg
