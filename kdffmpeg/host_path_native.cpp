// host_path_native.cpp - the native builds' paths need no mapping.
//
// Serves ffmpeg.so and the native Windows ffmpeg.dll alike: there the caller
// runs on the same system as the library, so its path is one this process
// opens. Only the Wine-hosted build maps paths (host_path_wine.cpp).
#include "kdffmpeg/host_path.h"

namespace kd::kdffmpeg {

base::Result<std::string> HostPath(const std::string& path) { return path; }

}  // namespace kd::kdffmpeg
