// file_status_posix.cpp - path status through stat.
#include <sys/stat.h>

#include <string>

#include "kdconverter/file_status.h"

namespace kd::app {

std::optional<fileStatus> statPath(std::string_view path) {
  struct stat st {};
  // The string_view is copied into a std::string to get a nul-terminated name; stat follows links,
  // and any failure gives nullopt.
  if (::stat(std::string(path).c_str(), &st) != 0) return std::nullopt;
  return fileStatus{S_ISDIR(st.st_mode), static_cast<int64_t>(st.st_size)};
}

}  // namespace kd::app
