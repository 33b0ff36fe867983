// file_status.h - what the file list needs to know about a path.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kd::app {

struct fileStatus {
  bool isFolder = false;
  int64_t size = 0;  // bytes
};

/// The status of what `path` names, following links; nothing when it cannot
/// be read (missing, no access).
std::optional<fileStatus> statPath(std::string_view path);

}  // namespace kd::app
